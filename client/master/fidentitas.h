#pragma once

#include <QDialog>
#include <QVector>

class QLabel;
class QStackedWidget;

namespace lumbara {

class Dataset;
class DataGrid;
class WindowContext;
class WindowFrame;

// The identity printed on every letterhead: the session school's row of tmsekolah or the
// foundation's row 1 of tidentitas. A view page with the one row and an edit page with its
// fields and the logo; nothing is written until "Simpan" (Esc on the edit page is "Batal").
class Tfidentitas : public QDialog
{
    Q_OBJECT
public:
    enum Kind { Sekolah, Yayasan };
    enum Page { ViewPage, EditPage };

    Tfidentitas(WindowContext &context, Kind kind, QWidget *parent = nullptr);
    ~Tfidentitas() override;

    Kind kind() const { return m_kind; }
    Dataset *row() const { return m_row; }
    DataGrid *grid() const { return m_grid; }
    QStackedWidget *pages() const;
    QWidget *input(const QString &field) const;
    QLabel *picture() const { return m_picture; }

    void edit();
    void simpan();
    void batal();
    // Loads a picture file into the picture box (the context menu's only entry); it reaches
    // the row only on "Simpan". False when the file is not a picture.
    bool loadPicture(const QString &fileName);

private:
    void showLogo(const QByteArray &bytes);

    Kind m_kind;
    Dataset *m_row;
    WindowFrame *m_frame = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_picture = nullptr;
    QVector<QPair<QString, QWidget *>> m_inputs;
    QByteArray m_newLogo;
    bool m_logoChanged = false;
};

} // namespace lumbara
