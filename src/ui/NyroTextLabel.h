#pragma once

#include "ui/NyroPalette.h"
#include "ui/NyroShownText.h"
#include "ui/NyroToneColour.h"

#include <QWidget>

// One line of text in a palette tone, truncated at the end when it does not fit (the design's
// "one line, truncated"). Either plain text, shown as it is, or a key looked up through
// NyroLanguage::text at each paint:
//
//     auto *title = new NyroTextLabel(parent);
//     title->setFont(NyroFonts::system(12, QFont::DemiBold));
//     title->setTone(NyroPalette::Tone::ivory);           // follows light/dark by itself
//     title->setText(media->title());                      // user data: untranslated
//     caption->setKey(QStringLiteral("Drop & retrieve"));  // fixed text: translated
//
// Leading alignment follows the layout direction. The root view sends QEvent::LanguageChange to
// the whole tree when the language changes; keyed labels then re-measure and repaint.
class NyroTextLabel : public QWidget {
    Q_OBJECT
public:
    explicit NyroTextLabel(QWidget *parent = nullptr);
    NyroTextLabel(const QString &text, const QFont &font, NyroPalette::Tone tone, double opacity = 1.0,
                  QWidget *parent = nullptr);

    void setText(const QString &text);
    void setKey(const QString &key);
    // What is shown: the translated key, or the plain text.
    QString shownText() const;

    void setTone(NyroPalette::Tone tone, double opacity = 1.0);
    void setColour(const QColor &colour); // a fixed colour, the same in both appearances
    QColor currentColour() const;
    void setAlignment(Qt::Alignment alignment); // horizontal part; vertically always centred

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    NyroShownText m_text;
    NyroToneColour m_colour;
    Qt::Alignment m_alignment = Qt::AlignLeading;
};
