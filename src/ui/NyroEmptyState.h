#pragma once

#include <QWidget>

class NyroSymbolView;
class NyroTextLabel;

// What a list shows while it has nothing: one pattern for every tab, centred in the space the list
// would take: a gold symbol, a short title and a line saying what to do. Both texts are keys.
//
//     auto *empty = new NyroEmptyState(QStringLiteral("checkmark.circle"), QStringLiteral("Nothing to do yet"),
//                                      QStringLiteral("All clear. Add your first task above."), parent);
class NyroEmptyState : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;
    static constexpr double symbolSize = 27;
    static constexpr double titleSize = 13;
    static constexpr double subtitleSize = 11;

    NyroEmptyState(const QString &symbol, const QString &titleKey, const QString &subtitleKey, QWidget *parent = nullptr);

    void setContent(const QString &symbol, const QString &titleKey, const QString &subtitleKey);
    QString symbol() const;
    QString shownTitle() const;
    QString shownSubtitle() const;

private:
    NyroSymbolView *m_symbol;
    NyroTextLabel *m_title;
    NyroTextLabel *m_subtitle;
};
