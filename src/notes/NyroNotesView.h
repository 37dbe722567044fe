#pragma once

#include <QString>
#include <QWidget>

class NyroStore;
class QTextEdit;

// The Notes tab: the heading with "AUTOSAVED", then one editor for the whole note on a glass
// surface. Each edit is handed to the store as it is typed; the store's note comes back into the
// editor only when someone else changed it, so typing keeps its cursor and its undo history.
//
//     Quick Notes                                  AUTOSAVED
//     Type an idea. It's saved automatically ...
//     +---------------------------------------------------+
//     | the note, 12, padding 10                          |   radius 16, hairline outline
//     +---------------------------------------------------+
class NyroNotesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 12;
    static constexpr double editorRadius = 16;
    static constexpr int editorPadding = 10;
    static constexpr double editorTextSize = 12;
    static constexpr double outlineOpacity = 0.075;
    static inline const QString placeholderKey = QStringLiteral("Start typing. Your note stays on this computer.");

    explicit NyroNotesView(NyroStore *store, QWidget *parent = nullptr);

    QTextEdit *editor() const { return m_editor; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void showStoredNote();
    void takeEdit(int position, int removed, int added);
    void refreshColours();

    NyroStore *m_store;
    QTextEdit *m_editor = nullptr;
    QString m_text; // the note as the editor holds it
    bool m_handingOver = false;
};
