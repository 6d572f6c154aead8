#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace notice {
struct NoticeLayout;
}

// The notice label: renders the notice markup inside its fixed box, in its own font().
class THTLabel : public QWidget {
    Q_OBJECT
public:
    // Receives the target of a clicked link that may be handed to the shell.
    using LinkOpener = std::function<void(const QString& target)>;

    explicit THTLabel(QWidget* parent = nullptr);
    ~THTLabel() override;

    QString text() const;
    void setText(const QString& text); // repaints

    double superSubScriptRatio() const;
    void setSuperSubScriptRatio(double ratio);

    // The default opener hands the target to QDesktopServices::openUrl.
    void setLinkOpener(LinkOpener opener);

    // What assistive technology reads and works: the visible text, and the links on show.
    QString readingText();
    int linkCount();
    QString linkText(int link);
    QString linkTarget(int link);
    QRect linkArea(int link); // where its text begins, in the label's coordinates
    // As a click on the link: only a target that may go to the shell is opened.
    void openLink(int link);
    // Changes whenever the text is laid out afresh, and with it the links.
    int layoutSerial() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Private;
    const notice::NoticeLayout& Layout();
    void Relayout();
    void MeasureAfresh();
    void SetHoveredLink(int link);
    std::unique_ptr<Private> d;
};
