#pragma once

#include <QComboBox>

// The desktop's drop-down dressed in the panel's glass; a QComboBox in all but its looks.
//
//     auto *picker = new NyroPicker(parent);
//     picker->setFixedWidth(NyroPicker::preferredWidth);
// A drop-down on a glass capsule with a chevron at its trailing end.
class NyroPicker : public QComboBox {
    Q_OBJECT
public:
    static constexpr int preferredWidth = 155;
    static constexpr int fieldHeight = 26;
    static constexpr double radius = 9;
    static constexpr int padding = 10;
    static constexpr double chevronSize = 11;

    explicit NyroPicker(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showPopup() override;
};
