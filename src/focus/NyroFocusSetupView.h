#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class NyroClampedText;
class NyroStore;
class NyroSymbolView;
class NyroTextLabel;

// A sheet's push button: bordered (a faint fill, ivory text) or prominent (gold fill, dark text).
class NyroSheetButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int height = 26;
    static constexpr int padding = 12;
    static constexpr double fontSize = 12;

    NyroSheetButton(const QString &key, bool prominent, std::function<void()> action, QWidget *parent = nullptr);

    QString key() const { return m_key; }
    void setKey(const QString &key);
    // Shown as it is, for texts that carry a name (the desktop's).
    void setPlainText(const QString &text);
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_key;
    QString m_plain;
    bool m_prominent;
};

// A small indeterminate progress indicator: an arc that turns while it is shown.
class NyroSpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 12;
    explicit NyroSpinner(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_turn;
    int m_angle = 0;
};

// The sheet that explains the two Do Not Disturb shortcuts, shows which exist and what the last check
// found, and offers to open the scripts folder, check again, and install the ready-made pair that fits
// this desktop. It reads the store only; "Done" calls the dismiss action it was given.
class NyroFocusSetupView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 520;
    static constexpr int sheetHeight = 435;
    static constexpr int spacing = 12;
    static constexpr int padding = 22;
    static constexpr double radius = 22;
    static constexpr int rowSpacing = 10;
    static constexpr int rowPadding = 12;
    static constexpr double rowRadius = 12;

    enum class StatusLine { checking, error, ready, missing };

    NyroFocusSetupView(NyroStore *store, std::function<void()> dismiss, QWidget *parent = nullptr);

    StatusLine statusLine() const;
    QString statusText() const;
    bool onRowFound() const;
    bool offRowFound() const;
    NyroSheetButton *doneButton() const { return m_done; }
    NyroSheetButton *openButton() const { return m_open; }
    NyroSheetButton *checkButton() const { return m_check; }
    NyroSheetButton *installButton() const { return m_install; }
    QString installMessage() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildRow(const QString &name, const QString &detail, NyroSymbolView **status);
    QWidget *buildStatus();
    QWidget *buildActions();
    void installScripts();
    void sync();

    QPointer<NyroStore> m_store;
    std::function<void()> m_dismiss;
    QString m_flavour;
    NyroSheetButton *m_done = nullptr;
    NyroSheetButton *m_open = nullptr;
    NyroSheetButton *m_check = nullptr;
    NyroSheetButton *m_install = nullptr;
    NyroSymbolView *m_onStatus = nullptr;
    NyroSymbolView *m_offStatus = nullptr;
    QWidget *m_checking = nullptr;
    NyroClampedText *m_error = nullptr;
    QWidget *m_ready = nullptr;
    NyroClampedText *m_missing = nullptr;
    NyroClampedText *m_installed = nullptr;
};
