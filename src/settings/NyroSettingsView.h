#pragma once

#include "platform/NyroEventStore.h"

#include <QList>
#include <QWidget>

class NyroClampedText;
class NyroSwitch;
class NyroStore;
class NyroTextField;
class NyroTextLabel;
class QComboBox;
class QPushButton;
class QLineEdit;
class QSlider;
class QVBoxLayout;

// The Settings tab: every setting in one scrolling card. Each control writes straight into the store
// and every row re-reads the store when it changes, so the view keeps nothing of its own.
//
// Controls carry object names for tests and accessibility: "appearance", "language", "openOnHover",
// "showNotchActivity", "useSystemDoNotDisturb", "openShortcuts", "clipboardEnabled", "startAtLogin",
// "ignoredPlayers", "checkForUpdates", "compactWidth", "secondsSinceHover", "showOn",
// "showOverFullScreen", "overTopBar", "useXWayland" (only where the panel can be a Wayland layer surface).
class NyroSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 10;
    static constexpr int rowSpacing = 11;
    static constexpr int cardPadding = 14;
    static constexpr int bottomPadding = 18;
    static constexpr int labelSpacing = 2;
    static constexpr int minimumGap = 8;
    static constexpr int valueSpacing = 6;
    // Both pickers and the players field share one width, so the row ends line up.
    static constexpr int pickerWidth = 155; // NyroPicker::preferredWidth
    static constexpr int sliderWidth = 120;
    // Slider positions are whole steps: tenths of a second, tens of points.
    static constexpr int closeDelayMinimum = 2, closeDelayMaximum = 20; // 0.2 s .. 2.0 s
    static constexpr int compactWidthMinimum = 20, compactWidthMaximum = 34; // 200 pt .. 340 pt

    explicit NyroSettingsView(NyroStore *store, QWidget *parent = nullptr);

    // The shown texts of the rows whose words follow the store.
    QString notchTitle() const;
    QString notchValue() const;
    QString closeDelayValue() const;
    QString updatesDetail() const;
    // The line saying how many list entries of the settings file were skipped; empty when none were.
    QString skippedEntries() const;
    static QString skippedEntriesText(int count);

    static QString closeDelayText(double seconds);
    static QString builtInNotchText(double width, double height);
    static QString compactWidthText(int width);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildCard();
    QWidget *buildCalendarsCard();
    void syncCalendars();
    QWidget *settingsLabel(const QString &title, const QString &detail, QWidget *parent,
                           NyroTextLabel **titleLabel = nullptr, NyroTextLabel **detailLabel = nullptr);
    void addRow(QWidget *card, QWidget *label, QWidget *control);
    NyroSwitch *addSwitch(QWidget *card, const QString &name, const QString &title, const QString &detail,
                                  void (NyroStore::*setter)(bool));
    QPushButton *makeButton(const QString &name, const QString &key, QWidget *parent);
    QComboBox *makePicker(const QString &name, int width, QWidget *parent);
    QSlider *makeSlider(const QString &name, int minimum, int maximum, QWidget *parent);
    NyroTextLabel *makeValue(QWidget *parent, bool emphasised);
    static void setValueStyle(NyroTextLabel *value, bool emphasised);
    void openShortcutsFolder();
    void retranslate();
    void syncMenus();
    void sync();
    void fillShowOn();

    NyroStore *m_store;
    QComboBox *m_appearance = nullptr;
    QComboBox *m_language = nullptr;
    QComboBox *m_showOn = nullptr;
    QComboBox *m_defaultReminder = nullptr;
    NyroSwitch *m_showOverFullScreen = nullptr;
    NyroSwitch *m_overTopBar = nullptr;
    NyroSwitch *m_useXWayland = nullptr;
    NyroSwitch *m_openOnHover = nullptr;
    NyroSwitch *m_showNotchActivity = nullptr;
    NyroSwitch *m_useSystemDoNotDisturb = nullptr;
    NyroSwitch *m_clipboardEnabled = nullptr;
    NyroTextField *m_clipboardNeverFrom = nullptr;
    NyroSwitch *m_startAtLogin = nullptr;
    QPushButton *m_openShortcuts = nullptr;
    QPushButton *m_checkForUpdates = nullptr;
    NyroTextLabel *m_updatesDetail = nullptr;
    NyroClampedText *m_skippedEntries = nullptr;
    QWidget *m_calendarsCard = nullptr;
    QVBoxLayout *m_calendarRows = nullptr;
    QList<NyroEventStore::Calendar> m_shownCalendars;
    bool m_calendarsBuilt = false;
    NyroTextLabel *m_notchTitle = nullptr;
    NyroTextLabel *m_notchDetail = nullptr;
    NyroTextField *m_ignoredPlayers = nullptr;
    QSlider *m_compactWidth = nullptr;
    NyroTextLabel *m_notchValue = nullptr;
    QSlider *m_closeDelay = nullptr;
    NyroTextLabel *m_closeDelayValue = nullptr;
};
