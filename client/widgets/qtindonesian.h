#pragma once

#include <QHash>
#include <QTranslator>

namespace lumbara {

// Qt's own texts that the client shows (text-box menus, the file and print dialogs, standard
// buttons, socket and driver messages) in Indonesian. Qt ships no Indonesian translation, so
// the client carries its own; setUpClient() installs it.
class QtIndonesian : public QTranslator
{
public:
    explicit QtIndonesian(QObject *parent = nullptr);

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;

private:
    QHash<QByteArray, QString> m_texts; // "context|source" -> Indonesian
};

} // namespace lumbara
