/*
 * Builds the to-do column and ties it to the store, which owns the tasks. Ticking, removing and
 * renaming leave the list as signals that go straight to store slots, and submit() passes new text
 * to the store. Changes come back through tasksChanged, where sync() refills the list and swaps it
 * with the empty state. The typed draft is read from the store on construction and written back as
 * the user edits.
 */
#include "notes/NyroTasksView.h"

#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "notes/NyroTaskList.h"
#include "ui/NyroEmptyState.h"
#include "ui/NyroFonts.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroSectionHeading.h"
#include "ui/NyroTextLabel.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

NyroTasksView::NyroTasksView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(new NyroSectionHeading(QStringLiteral("To-dos"),
                                             QStringLiteral("A calm place for the things you need to finish."), this));

    auto *input = new QHBoxLayout;
    input->setSpacing(inputSpacing);
    auto *surface = new NyroLiquidSurface(fieldRadius, false, this);
    auto *inside = new QHBoxLayout(surface);
    inside->setContentsMargins(fieldPadding, fieldPadding, fieldPadding, fieldPadding);
    m_field = new QLineEdit(surface);
    m_field->setFrame(false);
    m_field->setFont(NyroFonts::system(fieldTextSize));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    inside->addWidget(m_field);
    input->addWidget(surface, 1);
    input->addWidget(new NyroIconButton(QStringLiteral("plus"), true, QStringLiteral("Add task"), [this] { submit(); },
                                        this),
                     0, Qt::AlignVCenter);
    column->addLayout(input);
    connect(m_field, &QLineEdit::returnPressed, this, &NyroTasksView::submit);
    // What is typed outlives the view: the panel closing mid-sentence loses nothing.
    m_field->setText(m_store->taskDraft());
    // textEdited fires for the user's edits but not for setText() or clear(), so restoring the
    // draft above does not write it back.
    connect(m_field, &QLineEdit::textEdited, m_store, &NyroStore::setTaskDraft);

    m_list = new NyroTaskList(this);
    connect(m_list, &NyroTaskList::toggled, m_store, &NyroStore::toggleTask);
    connect(m_list, &NyroTaskList::removed, m_store, &NyroStore::removeTask);
    connect(m_list, &NyroTaskList::renamed, m_store, &NyroStore::renameTask);
    column->addWidget(m_list, 1);

    m_allClear = new NyroEmptyState(QStringLiteral("checkmark.circle"), QStringLiteral("Nothing to do yet"),
                                    QStringLiteral("All clear. Add your first task above."), this);
    // The list and this widget both have stretch 1, but sync() shows just one of them, which then
    // takes all the spare height.
    column->addWidget(m_allClear, 1);

    refreshField();
    connect(m_store, &NyroStore::tasksChanged, this, &NyroTasksView::sync);
    // The signal reports later changes only, so the first fill is done by hand, once both widgets
    // that sync() uses exist.
    sync();
}

// isHidden() reads the view's own choice; isVisible() would also be false while a parent is not
// shown.
bool NyroTasksView::showsAllClear() const { return !m_allClear->isHidden(); }

void NyroTasksView::submit()
{
    // The field empties also when only white space was typed and nothing was added.
    const qsizetype before = m_store->tasks().size();
    m_store->addTask(m_field->text());
    m_field->clear();
    // clear() does not emit textEdited, so without this line the submitted text would return as
    // the draft in the next view.
    m_store->setTaskDraft(QString());
    // The new to-do is the last row: bring it into view at the foot of a long list.
    if (m_store->tasks().size() > before) {
        // Rows count from zero: going from 4 tasks to 5 selects row 4.
        m_list->setCurrentRow(int(m_store->tasks().size()) - 1);
    }
}

void NyroTasksView::sync()
{
    const bool empty = m_store->tasks().isEmpty();
    m_list->setTasks(m_store->tasks());
    m_list->setVisible(!empty);
    m_allClear->setVisible(empty);
}

void NyroTasksView::refreshField()
{
    const bool light = NyroPalette::isLight(this);
    m_field->setPlaceholderText(NyroLanguage::text(QStringLiteral("Add a task…")));
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, NyroPalette::colour(NyroPalette::Tone::ivory, light));
    palette.setColor(QPalette::PlaceholderText, NyroPalette::colour(NyroPalette::Tone::muted, light));
    palette.setColor(QPalette::Base, Qt::transparent);
    // The field gets its own PaletteChange from this, not the view, so changeEvent() does not call
    // back in here.
    m_field->setPalette(palette);
}

void NyroTasksView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refreshField();
    QWidget::changeEvent(event);
}
