#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace lumbara {

class Dataset;
class DataGrid;
class WindowContext;

// "Otoritas User": the users of the session school and each user's menu rights. A new user
// gets one rights row per command page and toolbar of the main window, in ribbon order; the
// window then only flips their "Status". The password box is masked, never shows the stored
// hash, and left empty on an edited user keeps the password.
class Tfotoritasuser : public QDialog
{
    Q_OBJECT
public:
    explicit Tfotoritasuser(WindowContext &context, QWidget *parent = nullptr);
    ~Tfotoritasuser() override;

    Dataset *users() const { return m_users; }
    Dataset *rights() const { return m_rights; }
    DataGrid *userGrid() const { return m_userGrid; }
    DataGrid *rightsGrid() const { return m_rightsGrid; }
    QStackedWidget *pages() const { return m_pages; }
    QLineEdit *userBox() const { return m_usr; }
    QLineEdit *nameBox() const { return m_nama; }
    QLineEdit *passwordBox() const { return m_pwd; }
    bool isNew() const { return m_isNew; }

    void tambah();
    void edit();
    void simpan();
    void batal();
    // Applies the page/toolbar rule after the "Status" of a rights row was flipped.
    void statusToggled(int row, bool checked);

private:
    void loadUsers();
    void loadRights(const QVariant &userKey);
    void createRights(qint64 userKey);

    WindowContext &m_context;
    Dataset *m_users;
    Dataset *m_rights;
    QStackedWidget *m_pages;
    DataGrid *m_userGrid;
    DataGrid *m_rightsGrid;
    QLineEdit *m_usr;
    QLineEdit *m_nama;
    QLineEdit *m_pwd;
    bool m_isNew = false;
};

// Registers "Otoritas User" with the main window's commands.
void registerUserCommands();

} // namespace lumbara
