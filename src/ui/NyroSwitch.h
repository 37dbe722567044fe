#pragma once

#include "ui/NyroPalette.h"

#include <QAbstractButton>

// The one switch of the panel: an optional label (a key, translated at each paint), then the track.
// On, the track takes the tint; off, a faint contrast fill; the knob sits at the trailing end when on,
// so it reads the right way round in right-to-left layouts too. It shows `isChecked()`, which its owner
// keeps equal to the model; a click asks through `toggled` / `clicked`.
//
//     auto *capture = new NyroSwitch(QStringLiteral("Capture"), NyroPalette::Tone::ivory, parent);
//     connect(capture, &NyroSwitch::clicked, store, &NyroStore::setClipboardEnabled);
//     auto *bare = new NyroSwitch({}, NyroPalette::Tone::gold, parent, NyroSwitch::regular);
class NyroSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double labelSize = 11;
    static constexpr int labelSpacing = 6;
    static constexpr int knobInset = 2;
    static constexpr double disabledOpacity = 0.45;

    // The two control sizes the panel uses: small beside captions, regular in the settings card.
    struct Track {
        int width;
        int height;
    };
    static constexpr Track small{26, 15};
    static constexpr Track regular{30, 17};

    NyroSwitch(const QString &labelKey, NyroPalette::Tone tint, QWidget *parent = nullptr, Track track = small);

    Track track() const { return m_track; }
    QString shownLabel() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_labelKey;
    NyroPalette::Tone m_tint;
    Track m_track;
};
