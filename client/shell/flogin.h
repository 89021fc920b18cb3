#pragma once

#include <QDialog>

class QLineEdit;

namespace lumbara {

class LookupCombo;
class Tfmain;

// "Login": binds the workstation to a school, an academic year and a user (or a super-user)
// and applies the user's menu rights to the main window.
class Tflogin : public QDialog
{
    Q_OBJECT
public:
    explicit Tflogin(Tfmain &main);

    LookupCombo *schoolBox() const { return m_school; }
    LookupCombo *yearBox() const { return m_year; }
    QLineEdit *userBox() const { return m_user; }
    QLineEdit *passwordBox() const { return m_password; }

    // The "Login" button.
    void login();

private:
    // The session of a user (their rights, clerk and letterhead) or of a super-user.
    void loginAsUser(qint64 key);
    void loginAsSuperUser();
    void takeSchoolAndYear();

    Tfmain &m_main;
    LookupCombo *m_school;
    LookupCombo *m_year;
    QLineEdit *m_user;
    QLineEdit *m_password;
};

} // namespace lumbara
