#pragma once

#include "platform/NyroPasteboard.h"

#include <QObject>

// The X11 CLIPBOARD selection. Qt learns of other programs' copies through XFixes and reports
// them as dataChanged; each one bumps the change count.
class NyroQtPasteboard : public QObject, public NyroPasteboard {
    Q_OBJECT
public:
    explicit NyroQtPasteboard(QObject *parent = nullptr);

    qint64 changeCount() const override { return m_changeCount; }
    std::optional<QString> text() const override;
    void setText(const QString &text) override;

private:
    qint64 m_changeCount = 0;
};
