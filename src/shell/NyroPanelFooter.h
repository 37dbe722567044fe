#pragma once

#include <QWidget>

class NyroStore;
class NyroSymbolView;
class NyroTextLabel;

// The expanded panel's footer: the maker's line and a small status pair ending in a gold dot. The
// pair names the liveliest thing going on: music playing, a focus session, downloads in progress,
// files on the shelf; "Ready" when there is none. Changes that cannot be saved come before all of it.
//
//  |24 SOFTWARE BY DALMEROT ·············· ≋ Music playing  • 24|
class NyroPanelFooter : public QWidget {
    Q_OBJECT
public:
    static constexpr int footerHeight = 32;
    static constexpr int padding = 24;
    static constexpr double fontSize = 9;
    static constexpr double opacity = 1.0; // fainter, the caption falls below 4.5:1 on the glass

    explicit NyroPanelFooter(NyroStore *store, QWidget *parent = nullptr);
    void refresh();
    QString statusKey() const;
    // The status as shown, counts filled in, in the panel's language.
    QString statusText() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    NyroStore *m_store;
    NyroSymbolView *m_symbol;
    NyroTextLabel *m_status;
};
