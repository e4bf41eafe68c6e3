// A program whose main returns while a worker is still on its way into its first HTTP call,
// which sets up libcurl's and OpenSSL's global state. The worker's line reaches the output
// only if the program's end waited for it; without that wait the exit handlers tear that
// state down under the worker (a crash, or a silent end).

#include "HttpClient.h"
#include "uKwoThreadObj.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    velmor::StartWorker(QString(), [](const QString &) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // main has returned by now
        velmor::HttpClient client;
        client.get(QStringLiteral("http://127.0.0.1:1/"));
        std::fputs("worker done\n", stdout);
        std::fflush(stdout);
    });
    return 0;
}
