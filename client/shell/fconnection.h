#pragma once

#include <QDialog>

class QLineEdit;

namespace lumbara {

// "Connect Database": asks for the name of the database. "Connect" closes it only for a
// name that can be one.
class Tfconnection : public QDialog
{
    Q_OBJECT
public:
    explicit Tfconnection(const QString &name, QWidget *parent = nullptr);

    QString databaseName() const;
    QLineEdit *nameEdit() const { return m_name; }

private:
    void confirm();

    QLineEdit *m_name;
};

} // namespace lumbara
