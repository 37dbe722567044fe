#pragma once

#include <QPixmap>
#include <QWidget>

// An image asset of the application drawn from its SVG at any size, e.g. the product mark:
//
//     auto *mark = new NyroGlyphView(QStringLiteral("NyroGlyph"), 30, parent);   // 30 × 30
//
// The rendering is cached per size and pixel ratio.
class NyroGlyphView : public QWidget {
    Q_OBJECT
public:
    NyroGlyphView(const QString &asset, int side, QWidget *parent = nullptr);

    // The asset rendered at `side` logical pixels; null when the asset is missing.
    static QPixmap render(const QString &asset, int side, double devicePixelRatio);
    static QString resourcePath(const QString &asset);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
    QPixmap m_cache;
};
