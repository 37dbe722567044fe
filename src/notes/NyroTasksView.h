#pragma once

#include <QWidget>

class NyroEmptyState;
class NyroStore;
class NyroTaskList;
class NyroTextLabel;
class QLineEdit;

// The To-dos tab: the heading, the input row (Return or "+" adds the typed task and empties the
// field), the list of to-dos, and "All clear..." while there are none. Besides the store it holds
// only the text being typed.
//
//     To-dos
//     A calm place for the things you need to finish.
//     +----------------------------------------+ [+]
//     | Add a task…                            |        padding 11, radius 12
//     +----------------------------------------+
//     (o) Buy milk                          [x]         NyroTaskList
class NyroTasksView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 10;
    static constexpr int inputSpacing = 8;
    static constexpr int fieldPadding = 11;
    static constexpr double fieldRadius = 12;
    static constexpr double fieldTextSize = 12;

    explicit NyroTasksView(NyroStore *store, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    NyroTaskList *list() const { return m_list; }
    bool showsAllClear() const;
    void submit();

protected:
    void changeEvent(QEvent *event) override;

private:
    void sync();
    void refreshField();

    NyroStore *m_store;
    QLineEdit *m_field = nullptr;
    NyroTaskList *m_list = nullptr;
    NyroEmptyState *m_allClear = nullptr;
};
