#include "shell/flogin.h"

#include "base/casefold.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "shell/commandmap.h"
#include "shell/fmain.h"
#include "shell/fmodul.h"
#include "widgets/connectguarded.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/windowframe.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>

namespace lumbara {

namespace {
// Session codes are the low 32 bits of the keys.
qint32 code(const QVariant &key)
{
    return qint32(key.toLongLong());
}
} // namespace

Tflogin::Tflogin(Tfmain &main)
    : QDialog(&main)
    , m_main(main)
    , m_school(new LookupCombo(this))
    , m_year(new LookupCombo(this))
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("flogin"));
    setWindowTitle(QStringLiteral("Login"));
    Tfmodul &modul = main.modul();
    m_school->setObjectName(QStringLiteral("cbSekolah"));
    m_year->setObjectName(QStringLiteral("cbThnPelajaran"));
    m_user->setObjectName(QStringLiteral("edUser"));
    m_password->setObjectName(QStringLiteral("edPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_school->setList(modul.adosekolah, QStringLiteral("sekolah"));
    m_year->setList(modul.adothnpelajaran1, QStringLiteral("thnpelajaran"));
    m_school->setMinimumWidth(280);

    auto *frame = new WindowFrame(this, QStringLiteral("Login"),
                                  QStringLiteral("Untuk Login Ke Menu Software"),
                                  themedIcon("dialog-password", QStyle::SP_DialogOkButton));
    auto *form = new QFormLayout(frame->body());
    form->setContentsMargins(16, 12, 16, 12);
    form->addRow(QStringLiteral("Sekolah :"), m_school);
    form->addRow(QStringLiteral("Tahun Pelajaran :"), m_year);
    form->addRow(QStringLiteral("User/Pengguna :"), m_user);
    form->addRow(QStringLiteral("Password :"), m_password);

    QPushButton *loginButton = frame->buttons()->addRightButton(
        "btnLogin", QStringLiteral("Login"), "dialog-password", QStyle::SP_DialogOkButton);
    loginButton->setDefault(true);
    QPushButton *cancel = frame->buttons()->addRightButton(
        "btnBatal", QStringLiteral("Batal"), "process-stop", QStyle::SP_DialogCancelButton);
    connectGuarded(loginButton, this, &Tflogin::login);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(m_school, m_year);
    setTabOrder(m_year, m_user);
    setTabOrder(m_user, m_password);

    guarded([&] {
        openQuery(*modul.adosekolah,
                  QStringLiteral("select * from tmsekolah where istampil order by kode"));
        openQuery(*modul.adothnpelajaran1,
                  QStringLiteral("select * from tmthnpelajaran order by kode"));
    });
    m_user->clear();
    m_password->clear();
    m_user->setFocus();
}

void Tflogin::login()
{
    if (m_school->currentText().trimmed().isEmpty()) {
        m_school->setFocus();
        return;
    }
    if (m_user->text().trimmed().isEmpty()) {
        m_user->setFocus();
        return;
    }
    if (m_password->text().trimmed().isEmpty()) {
        m_password->setFocus();
        return;
    }
    // A session needs its academic year: the list's "-" (no year) would leave every list
    // of the session empty.
    if (const QVariant year = m_year->currentKey(); !year.isValid() || year.toLongLong() == 0) {
        m_year->setFocus();
        return;
    }
    // A connection lost while the window was open is opened again, or the main window goes
    // back to "not connected" and this window with it.
    if (!m_main.modul().isConnected()) {
        reject();
        return;
    }
    // Logging in is the server's own authentication, as the person's database login.
    const Tfmodul::Person person
        = m_main.modul().logIn(m_main.modul().adosekolah->value("kode").toLongLong(),
                               foldLogin(m_user->text()), m_password->text());
    if (person.found) {
        if (person.superUser)
            loginAsSuperUser();
        else
            loginAsUser(person.key);
        // The audit trail names the person's login; the workstation is the client's word.
        m_main.modul().identify(m_main.session().kodeuser, QSysInfo::machineHostName());
        accept();
        return;
    }
    m_user->clear();
    m_password->clear();
    m_user->setFocus();
}

void Tflogin::takeSchoolAndYear()
{
    Tfmodul &modul = m_main.modul();
    SessionContext s = m_main.session();
    s.kodesekolah = code(modul.adosekolah->value("kode"));
    s.kodethnpelajaran = code(modul.adothnpelajaran1->value("kode"));
    m_main.beginSession(s, modul.adosekolah->value("sekolah").toString(),
                        modul.adothnpelajaran1->value("thnpelajaran").toString());
}

void Tflogin::loginAsUser(qint64 key)
{
    const QVariant userKey = key;
    Dataset rights;
    openQuery(rights, QStringLiteral("select * from tmenu where kodeuser=:kode order by kode"),
              {{QStringLiteral("kode"), userKey}});
    // A toolbar added after the user was made has no row of his: it stays hidden until an
    // administrator grants it in "Otoritas User".
    for (const QString &toolbar : grantedOnlyToolbars())
        m_main.applyRightsRow(toolbar, false);
    for (int r = 0; r < rights.recordCount(); ++r) {
        m_main.applyRightsRow(rights.valueAt(r, "namamenu").toString(),
                              rights.valueAt(r, "isstatus").toBool());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    m_main.session().kodeuser = code(userKey);
    openQuery(*m_main.frxuser, QStringLiteral("select * from tuser where kode=:kode"),
              {{QStringLiteral("kode"), userKey}});
    takeSchoolAndYear();
    openQuery(*m_main.frxkop, QStringLiteral("select * from qrkop where sekolah=:sekolah"),
              {{QStringLiteral("sekolah"), m_school->currentText()}});
}

void Tflogin::loginAsSuperUser()
{
    m_main.session().kodeuser = 0;
    takeSchoolAndYear();
    m_main.showCommandPages();
    // Reports of a super-user session print the chosen school's letterhead and the
    // "Administrator" row (user 0) as the clerk, not whatever an earlier login left.
    openQuery(*m_main.frxuser, QStringLiteral("select * from tuser where kode=0"));
    openQuery(*m_main.frxkop, QStringLiteral("select * from qrkop where sekolah=:sekolah"),
              {{QStringLiteral("sekolah"), m_school->currentText()}});
}

} // namespace lumbara
