#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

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
};
