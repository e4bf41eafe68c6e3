#!/usr/bin/env python3
# Drives the X server of $DISPLAY through XTest (libXtst), for looking at the client by hand:
#   xinput.py click X Y     move the pointer there and click the left button
#   xinput.py move X Y      move the pointer there
#   xinput.py type TEXT     type ASCII text into the window under the pointer
import ctypes, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6"); t = ctypes.cdll.LoadLibrary("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XStringToKeysym.restype = ctypes.c_ulong
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XKeycodeToKeysym.restype = ctypes.c_ulong
x.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]
for f in ("XTestFakeMotionEvent", "XTestFakeButtonEvent", "XTestFakeKeyEvent"):
    getattr(t, f).argtypes = [ctypes.c_void_p] + [ctypes.c_int] * (4 if f == "XTestFakeMotionEvent" else 3)
x.XFlush.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
names = {"@": "at", ".": "period", "_": "underscore", "-": "minus"}
def key(code, shift):
    sh = x.XKeysymToKeycode(d, x.XStringToKeysym(b"Shift_L"))
    if shift: t.XTestFakeKeyEvent(d, sh, 1, 0)
    t.XTestFakeKeyEvent(d, code, 1, 0); t.XTestFakeKeyEvent(d, code, 0, 0)
    if shift: t.XTestFakeKeyEvent(d, sh, 0, 0)
    x.XFlush(d); time.sleep(0.03)
cmd = sys.argv[1]
if cmd == "click":
    t.XTestFakeMotionEvent(d, 0, int(sys.argv[2]), int(sys.argv[3]), 0); x.XFlush(d); time.sleep(0.2)
    t.XTestFakeButtonEvent(d, 1, 1, 0); x.XFlush(d); time.sleep(0.05)
    t.XTestFakeButtonEvent(d, 1, 0, 0); x.XFlush(d); time.sleep(0.2)
elif cmd == "move":
    t.XTestFakeMotionEvent(d, 0, int(sys.argv[2]), int(sys.argv[3]), 0); x.XFlush(d); time.sleep(0.2)
elif cmd == "type":
    for ch in sys.argv[2]:
        ks = x.XStringToKeysym(names.get(ch, ch).encode())
        code = x.XKeysymToKeycode(d, ks)
        key(code, x.XKeycodeToKeysym(d, code, 0) != ks)
