/*
 * Plays the gateway on a free port of the loopback address and writes that port into the copied
 * database for the client to find. The client must be started before connectClient or close, since
 * both reach into its main window.
 */
#include "common/smsgateway.h"

#include "common/shellfixture.h"
#include "data/statements.h"
#include "shell/fmain.h"

#include <QCheckBox>
#include <QDialog>
#include <QWebSocket>
#include <QtTest>

namespace lumbara::test {

SmsGateway::SmsGateway(ShellFixture &client)
    : m_client(client)
    , m_server(QStringLiteral("sms"), QWebSocketServer::NonSecureMode)
{
    // After a failed listen tsserver stays as it was, and listening() tells the test.
    if (!m_server.listen(QHostAddress::LocalHost))
        return;
    execSql(QStringLiteral("update tsserver set ipserver='127.0.0.1', port=:port where kode=1"),
            {{QStringLiteral("port"), m_server.serverPort()}}, client.db().fixture());
    connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
        QWebSocket *peer = m_server.nextPendingConnection();
        m_peers << peer;
        connect(peer, &QWebSocket::textMessageReceived, this,
                [this](const QString &m) { received << m; });
    });
}

bool SmsGateway::connectClient()
{
    Tfmain &main = m_client.main();
    // Read again, as the row may have changed since the client loaded it.
    openQuery(*main.adosserver, QStringLiteral("select * from tsserver where kode=1"));
    main.smsCheck()->click();
    // The wait runs the event loop, which the server needs as well to accept the link.
    return QTest::qWaitFor(
        [&] { return main.smsLink()->state() == QAbstractSocket::ConnectedState; });
}

bool SmsGateway::close()
{
    m_server.close();
    for (QWebSocket *peer : std::as_const(m_peers))
        peer->close();
    QWebSocket *link = m_client.main().smsLink();
    return QTest::qWaitFor([&] { return link->state() != QAbstractSocket::ConnectedState; });
}

} // namespace lumbara::test
