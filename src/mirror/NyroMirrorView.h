#pragma once

#include <QWidget>

class NyroCameraManager;
class NyroCameraPreview;
class NyroEmptyState;
class NyroStore;
class NyroTextLabel;

// The Mirror tab: the camera box beside a short explanation. The camera runs only while the tab is
// on screen: showing the view starts it, hiding or destroying the view stops it.
//
//     +-------------------------+
//     |                         |   Mirror
//     |   camera, 315 × 207     |   A quick preview before your next call.
//     |   (or why there is no   |   [video]
//     |    picture)             |   The camera stream stays on ...
//     +-------------------------+
class NyroMirrorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 20;
    static constexpr int boxWidth = 315;
    static constexpr int boxHeight = 207;
    static constexpr int failureSpacing = 9;
    static constexpr int columnSpacing = 12;
    static constexpr int noteLines = 4;

    explicit NyroMirrorView(NyroStore *store, QWidget *parent = nullptr);
    ~NyroMirrorView() override;

    NyroCameraManager *camera() const { return m_camera; }
    NyroCameraPreview *preview() const { return m_preview; }
    bool showsDenied() const;
    bool showsMissing() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildDenied(QWidget *box);
    QWidget *buildInformation();
    void sync();

    NyroCameraManager *m_camera;
    NyroCameraPreview *m_preview = nullptr;
    QWidget *m_denied = nullptr;
    NyroEmptyState *m_missing = nullptr;
};
