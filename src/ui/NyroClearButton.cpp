#include "ui/NyroClearButton.h"

#include "platform/NyroWorkspace.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QtMath>

namespace {

// The application's style in all but the one icon.
class ClearIconStyle : public QProxyStyle {
public:
    explicit ClearIconStyle(const QIcon &icon)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), m_icon(icon)
    {
        setParent(qApp);
    }
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        return which == SP_LineEditClearButton ? m_icon : QProxyStyle::standardIcon(which, option, widget);
    }

private:
    QIcon m_icon;
};

// Per reading direction: the answer once it came (a null style: Qt's own), and the fields waiting for it.
struct Answer {
    bool asked = false;
    bool answered = false;
    QPointer<ClearIconStyle> style;
    QList<QPointer<QLineEdit>> waiting;
};

Answer &answerFor(Qt::LayoutDirection direction)
{
    static Answer leftToRight, rightToLeft;
    return direction == Qt::RightToLeft ? rightToLeft : leftToRight;
}

void apply(QLineEdit *field, ClearIconStyle *style)
{
    if (style)
        field->setStyle(style);
    field->setClearButtonEnabled(true);
}

} // namespace

namespace NyroClearButton {

void enable(QLineEdit *field, NyroWorkspace *workspace)
{
    if (!workspace) {
        field->setClearButtonEnabled(true);
        return;
    }
    const Qt::LayoutDirection direction = field->layoutDirection();
    Answer &answer = answerFor(direction);
    if (answer.answered) {
        apply(field, answer.style);
        return;
    }
    answer.waiting.append(field);
    if (answer.asked)
        return;
    answer.asked = true;
    // The names Qt's style asks the theme for, in its order; the button's icon is 16 pixels.
    const QStringList names{direction == Qt::RightToLeft ? QStringLiteral("edit-clear-locationbar-ltr")
                                                         : QStringLiteral("edit-clear-locationbar-rtl"),
                            QStringLiteral("edit-clear")};
    workspace->requestThemeIcon(names, qCeil(16 * field->devicePixelRatioF()), qApp, [direction](const QIcon &icon) {
        Answer &answer = answerFor(direction);
        answer.answered = true;
        if (!icon.isNull())
            answer.style = new ClearIconStyle(icon);
        for (const QPointer<QLineEdit> &field : std::as_const(answer.waiting)) {
            if (field)
                apply(field, answer.style);
        }
        answer.waiting.clear();
    });
}

} // namespace NyroClearButton
