#pragma once
// What the message views take from the shared routines and the resources, in one place:
// text splitting, resource pictures and the animated pictures shared between views.

#include <QFontMetrics>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace velmor::feed {

// SplitByWidth for the layout: one or two parts, a double-byte character never cut.
QStringList SplitTextByWidth(const QString &text, const QFontMetrics &metrics, int width);

// A resource picture by its name (case-insensitive), null when there is none.
QPixmap ResPixmap(const QString &name);

// Animated resources ("face_<n>_1", "loading") run once per name however many views show
// them; a view attaches while it lives and repaints on every frame. An animation that no
// attached view shows (all hidden, or in minimised windows) pauses at its next frame; a view
// that is shown again resumes it.
void AttachAnimation(QWidget *view, const QString &resName);
void DetachAnimation(QWidget *view, const QString &resName);
void ResumeAnimation(const QString &resName);
// Whether the shared animation of that name is playing now.
bool AnimationRunning(const QString &resName);
QPixmap AnimationFrame(const QString &resName);

} // namespace velmor::feed

namespace velmor::feed {

// Runs `handler` when the left button is released over `widget` after a press on it.
void OnClicked(QWidget *widget, std::function<void()> handler);

} // namespace velmor::feed
