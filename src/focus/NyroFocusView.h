#pragma once

#include <QPointer>
#include <QWidget>

class NyroClampedText;
class NyroFocusRing;
class NyroFocusSetupView;
class NyroFocusStartButton;
class NyroSwitch;
class NyroIconButton;
class NyroStore;
class NyroSurfaceButton;
class NyroSymbolView;
class NyroTextLabel;

// The Focus tab: the countdown ring, then the controls, pushed to the leading side.
//
//     .----.    Focus Timer
//    ( 25:00)   Give your attention to one thing.
//    ( READY)   (15m) (25m) (45m) (60m)
//     '----'    [> Start Focus] [↺]
//               (o) macOS Do Not Disturb   Set up…
//               (i) status line, wrapping
//
// It holds the store and whether the setup sheet is up; everything else is read from the store.
class NyroFocusView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 35;
    static constexpr int columnSpacing = 10;
    static constexpr int chipSpacing = 8;
    static constexpr int chipPaddingX = 11;
    static constexpr int chipPaddingY = 8;
    static constexpr double chipFontSize = 11;
    static constexpr double disabledOpacity = 0.5;
    static constexpr int runSpacing = 10;
    static constexpr int systemRowSpacing = 8;
    static constexpr double systemFontSize = 10;
    static constexpr int statusSpacing = 5;
    static constexpr double statusFontSize = 10;
    static inline const QList<int> presets{15, 25, 45, 60};

    explicit NyroFocusView(NyroStore *store, QWidget *parent = nullptr);
    ~NyroFocusView() override;

    NyroFocusRing *ring() const { return m_ring; }
    QList<NyroSurfaceButton *> chips() const { return m_chips; }
    NyroFocusStartButton *startButton() const { return m_start; }
    NyroIconButton *resetButton() const { return m_reset; }
    NyroSwitch *systemSwitch() const { return m_switch; }
    NyroSurfaceButton *setUpButton() const { return m_setUp; }
    // The status line as shown (translated), and its symbol ("" while the switch is off).
    QString statusText() const;
    QString statusSymbol() const;

    bool showingFocusSetup() const { return m_showingFocusSetup; }
    NyroFocusSetupView *setupSheet() const;
    void setShowingFocusSetup(bool showing);

    static QString chipText(int minutes);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool systemFocusScriptsMissing() const;
    QWidget *buildControls();
    void placeSheet();
    void sync();

    QPointer<NyroStore> m_store;
    NyroFocusRing *m_ring = nullptr;
    QList<NyroSurfaceButton *> m_chips;
    QList<NyroTextLabel *> m_chipLabels;
    NyroFocusStartButton *m_start = nullptr;
    NyroIconButton *m_reset = nullptr;
    NyroSwitch *m_switch = nullptr;
    NyroSurfaceButton *m_setUp = nullptr;
    NyroSymbolView *m_statusSymbol = nullptr;
    NyroClampedText *m_status = nullptr;
    bool m_showingFocusSetup = false;
    QPointer<QWidget> m_sheetHost;
};
