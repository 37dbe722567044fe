/*
 * Edits the to-do list by copy: each method changes a copy of m_tasks and hands it to setTasks, so
 * m_tasks is not altered in place here. To-dos are found by id, and a blank title adds or renames
 * nothing.
 */
#include "core/NyroStore.h"

void NyroStore::addTask(const QString &title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    QList<NyroTask> tasks = m_tasks;
    tasks.append(NyroTask{QUuid::createUuid(), trimmed, false});
    setTasks(tasks);
}

void NyroStore::toggleTask(const QUuid &id)
{
    const auto it = std::find_if(m_tasks.cbegin(), m_tasks.cend(), [&](const NyroTask &t) { return t.id == id; });
    if (it == m_tasks.cend())
        return;
    QList<NyroTask> tasks = m_tasks;
    // The iterator belongs to m_tasks, so its offset, not the iterator itself, finds the row in
    // the copy.
    NyroTask &task = tasks[it - m_tasks.cbegin()];
    task.done = !task.done;
    setTasks(tasks);
}

void NyroStore::removeTask(const QUuid &id)
{
    QList<NyroTask> tasks = m_tasks;
    tasks.removeIf([&](const NyroTask &t) { return t.id == id; });
    setTasks(tasks);
}

void NyroStore::renameTask(const QUuid &id, const QString &title)
{
    // A title emptied while editing keeps the one it had: removing is the cross's job.
    const QString trimmed = title.trimmed();
    const auto it = std::find_if(m_tasks.cbegin(), m_tasks.cend(), [&](const NyroTask &t) { return t.id == id; });
    // The end test must come before it->title, which would otherwise read past the list.
    if (trimmed.isEmpty() || it == m_tasks.cend() || it->title == trimmed)
        return;
    QList<NyroTask> tasks = m_tasks;
    tasks[it - m_tasks.cbegin()].title = trimmed;
    setTasks(tasks);
}
