#pragma once

#include <QDate>
#include <QLocale>
#include <QTimer>
#include <QWidget>

class NyroStore;
class NyroIconButton;
class NyroTextLabel;

// The expanded panel's header: product mark, "DALMEROT / NYRO", today's date, pin and minimise.
//
//  |22 [glyph 30] 12 DALMEROT   ·········· Tuesday, Mar 4  12 [pin] 12 [⌃] 22|
//                    NYRO
class NyroPanelHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerHeight = 70;
    static constexpr int padding = 22;
    static constexpr int spacing = 12;

    explicit NyroPanelHeader(NyroStore *store, QWidget *parent = nullptr);

    // Full weekday, abbreviated month and day, in the order the locale writes dates.
    static QString dateText(const QDate &date, const QLocale &locale);

    NyroIconButton *pinButton() const { return m_pin; }
    NyroIconButton *minimizeButton() const { return m_minimize; }
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    NyroStore *m_store;
    NyroTextLabel *m_date;
    NyroIconButton *m_pin;
    NyroIconButton *m_minimize;
    // Fires at the next local midnight while the header is shown, so a panel left open overnight
    // shows the new day.
    QTimer m_dayChange;
};
