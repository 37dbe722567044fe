#pragma once

#include <QLineEdit>

// A one-line text field on the panel's glass: a rounded surface with a hairline border that takes the
// selected border while it has the keyboard; text and placeholder in the panel palette's colours. At rest it shows
// the start of its text, so a list reads from its first entry, not from where the cursor was left:
//
//     auto *names = new NyroTextField(parent);
//     names->setText(store->ignoredPlayers().join(", "));
class NyroTextField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int fieldHeight = 24;
    static constexpr double radius = 9;
    static constexpr int padding = 8;

    explicit NyroTextField(QWidget *parent = nullptr);

    // Sets the text and shows it from its start.
    void setTextAtStart(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
