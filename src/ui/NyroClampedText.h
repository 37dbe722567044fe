#pragma once

#include "ui/NyroPalette.h"
#include "ui/NyroShownText.h"

#include <QWidget>

// Text that wraps at word boundaries onto at most `maxLines` lines, the last one truncated at the
// end (the design's "at most 2 lines"). Given less height than that, it shows the whole lines that fit
// and truncates the last of those. Plain text is shown as it is; a key is looked up through
// NyroLanguage::text at each paint.
//
//     auto *title = new NyroClampedText(2, NyroFonts::rounded(22, QFont::DemiBold), NyroPalette::Tone::ivory, parent);
//     title->setText(media->title());
class NyroClampedText : public QWidget {
    Q_OBJECT
public:
    NyroClampedText(int maxLines, const QFont &font, NyroPalette::Tone tone, QWidget *parent = nullptr);

    static constexpr qsizetype charactersPerLineLimit = 400;

    void setText(const QString &text);
    void setTone(NyroPalette::Tone tone);
    int maxLines() const { return m_maxLines; }
    void setMaxLines(int maxLines);
    void setKey(const QString &key);
    QString shownText() const;
    // The lines as laid out at the current size, after wrapping and truncation.
    QStringList shownLines() const;
    // The lines the text takes at the current width, up to the maximum: what it shows given the room.
    int neededLines() const;
    // Whether the text at the current width has more than the maximum number of lines.
    bool isClamped() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStringList linesFor(int width, int maxLines) const;
    // The lines that fit whole in the widget's height, at least one: a line is never cut through.
    int linesThatFit() const;
    QString laidOutText() const;

    int m_maxLines;
    NyroPalette::Tone m_tone;
    NyroShownText m_text;
};
