// The demo's SMS gateway: a WebSocket server on this machine that takes every notice a client
// sends over its SMS link and writes it to a log a person can read, instead of sending it to a
// telephone. The WebSocket protocol's pings are answered by the server itself.
//   lumbara-demo-sms PORT LOGFILE
// PORT 0 takes a free port. Prints "lumbara-demo-sms: listening on 127.0.0.1:<port>" once it
// listens; each notice goes to LOGFILE as a line "--- <time> <peer>" followed by the notice as
// received, flushed at once.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: lumbara-demo-sms PORT LOGFILE\n");
        return 2;
    }
    bool ok = false;
    const int port = args.at(1).toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        std::fprintf(stderr, "lumbara-demo-sms: %s is no port\n", qPrintable(args.at(1)));
        return 2;
    }
    QFile log(args.at(2));
    if (!log.open(QIODevice::Append | QIODevice::Text)) {
        std::fprintf(stderr, "lumbara-demo-sms: cannot write %s: %s\n", qPrintable(args.at(2)),
                     qPrintable(log.errorString()));
        return 1;
    }
    QWebSocketServer server(QStringLiteral("lumbara-demo-sms"), QWebSocketServer::NonSecureMode);
    if (!server.listen(QHostAddress::LocalHost, quint16(port))) {
        std::fprintf(stderr, "lumbara-demo-sms: cannot listen on port %d: %s\n", port,
                     qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&] {
        while (QWebSocket *peer = server.nextPendingConnection()) {
            QObject::connect(peer, &QWebSocket::textMessageReceived, peer,
                             [&log, peer](const QString &notice) {
                                 const QString head
                                     = QStringLiteral("--- %1 %2:%3\n")
                                           .arg(QDateTime::currentDateTime().toString(Qt::ISODate),
                                                peer->peerAddress().toString())
                                           .arg(peer->peerPort());
                                 log.write(head.toUtf8());
                                 log.write(notice.toUtf8());
                                 if (!notice.endsWith(u'\n'))
                                     log.write("\n");
                                 log.flush();
                             });
            QObject::connect(peer, &QWebSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    std::printf("lumbara-demo-sms: listening on 127.0.0.1:%d\n", int(server.serverPort()));
    std::fflush(stdout);
    return app.exec();
}
