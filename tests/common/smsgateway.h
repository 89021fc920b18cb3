#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QWebSocketServer>

class QWebSocket;

namespace lumbara::test {

class ShellFixture;

// The SMS gateway of a window test: a WebSocket server on this machine that keeps every text
// message it receives, in order. The gateway's address is the server administrator's to set, so
// the fixture's login points tsserver at it.
class SmsGateway : public QObject
{
    Q_OBJECT
public:
    explicit SmsGateway(ShellFixture &client);

    bool listening() const { return m_server.isListening(); }
    // Ticks the main window's "SMS" box and waits until its link stands; false when it does not.
    bool connectClient();
    // The gateway goes away: it listens no more and closes the links it holds; true once the
    // main window's link has seen it go.
    bool close();

    QStringList received;

private:
    ShellFixture &m_client;
    QWebSocketServer m_server;
    QList<QWebSocket *> m_peers;
};

} // namespace lumbara::test
