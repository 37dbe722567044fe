#pragma once

#include <QWidget>

// A tab's two-line heading: the title (19, semibold, rounded, ivory) over the subtitle (11, muted),
// 4 apart, leading-aligned. Both are English keys, translated at each paint:
//
//     layout->addWidget(new NyroSectionHeading(QStringLiteral("File Shelf"),
//                                              QStringLiteral("Keep files close. ..."), this));
class NyroSectionHeading : public QWidget {
    Q_OBJECT
public:
    static constexpr double titleSize = 19;
    static constexpr double subtitleSize = 11;
    static constexpr int spacing = 4;

    NyroSectionHeading(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_title;
    QString m_subtitle;
};
