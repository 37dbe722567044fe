#pragma once

#include "ui/NyroClampedText.h"

#include <QString>

// What keeps a clamped text inside `root` from showing all the lines it needs, in whole: too little
// height, or a visible sibling reaching into its lines. Empty when every one has its room.
inline QString textRoomProblem(QWidget *root)
{
    for (const NyroClampedText *text : root->findChildren<NyroClampedText *>()) {
        if (!text->isVisibleTo(root))
            continue;
        const QString name = QLatin1Char('"') + text->shownText().left(20) + QLatin1Char('"');
        const int lines = int(text->shownLines().size());
        if (lines != text->neededLines())
            return QStringLiteral("%1: %2 of %3 lines shown in %4 px").arg(name).arg(lines).arg(text->neededLines()).arg(text->height());
        for (const QWidget *sibling : text->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (sibling != text && sibling->isVisibleTo(root) && sibling->geometry().intersects(text->geometry()))
                return QStringLiteral("%1 overlaps %2").arg(QString::fromLatin1(sibling->metaObject()->className()), name);
        }
    }
    return {};
}
