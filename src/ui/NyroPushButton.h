#pragma once

#include <QPushButton>

// The desktop's push button as a glass capsule; pressed it takes the selected border, disabled it fades.
class NyroPushButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int buttonHeight = 26;
    static constexpr int padding = 12;
    static constexpr double disabledOpacity = 0.45;

    explicit NyroPushButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
