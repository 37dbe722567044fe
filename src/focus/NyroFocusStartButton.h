/*
 * Declares a button of fixed height whose width follows its translated text. Its minimum size
 * equals its size hint, so layouts that honour it don't squeeze the label.
 */
#pragma once

#include <QAbstractButton>

// The Start/Pause button: symbol and text in `base` on a paleGold capsule, 39 high, 18 to each side.
class NyroFocusStartButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int height = 39;
    static constexpr int padding = 18;
    static constexpr double fontSize = 12;
    static constexpr double symbolSize = 12;
    static constexpr int symbolSpacing = 6;

    explicit NyroFocusStartButton(QWidget *parent = nullptr);

    void setContent(const QString &symbol, const QString &key);
    QString symbol() const { return m_symbol; }
    QString key() const { return m_key; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_symbol;
    // Kept as a key, not as translated text, so the label can be looked up again after a language
    // change.
    QString m_key;
};
