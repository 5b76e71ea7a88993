#pragma once

#include "rulelist/ValueTransformer.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace quillon {

class BindingTarget;

// One binding of a control to a rule option, living as a child of the
// control under its binding name ("value", "state", ...). It shows the
// option in the control (through the transformer's forward direction, with
// the control's signals blocked) and writes values back to the option
// (through the reverse direction when the transformer allows it).
class OptionBinding : public QObject
{
    Q_OBJECT

public:
    static inline const QString kValueBinding = QStringLiteral("value");
    static inline const QString kStateBinding = QStringLiteral("state");
    static inline const QString kSelectedValueBinding = QStringLiteral("selectedValue");
    static inline const QString kSelectedIndexBinding = QStringLiteral("selectedIndex");

    // Receives the option's value after the forward transformation.
    using Show = std::function<void(const QVariant &)>;
    // Reads the control's current value, for writeCurrent().
    using Read = std::function<QVariant()>;

    OptionBinding(QObject *control, const QString &name, std::shared_ptr<BindingTarget> target,
                  const QString &option, ValueTransformer transformer, Show show, bool oneWay = false);
    ~OptionBinding() override;

    // The control's binding of that name, or null.
    static OptionBinding *find(const QObject *control, const QString &name);

    const QString &name() const { return name_; }
    const QString &option() const { return option_; }
    const ValueTransformer &transformer() const { return transformer_; }
    const std::shared_ptr<BindingTarget> &target() const { return target_; }
    // Model-to-view only: refreshed after every write of the editor.
    bool isOneWay() const { return oneWay_; }

    // The radio group of a "state" binding; empty otherwise.
    const QString &group() const { return group_; }
    void setGroup(const QString &group) { group_ = group; }

    // The option's value as the control shows it (forward transformed);
    // absent without a rule.
    QVariant shownValue() const;
    bool hasRule() const;

    // Shows the option in the control without writing anything.
    void refresh();
    // Writes a control value to the option (reverse transformed when
    // allowed). Every write notifies, also of an equal value. Nothing happens
    // when the rule is gone. True when the option was written.
    bool write(const QVariant &value);
    // True while a binding writes for its control: the change comes from
    // the user's input (main thread only).
    static bool isWritingForControl();

    void setRead(Read read) { read_ = std::move(read); }

public Q_SLOTS:
    // Writes the control's current value (as read by the Read function);
    // nothing without one.
    bool writeCurrent();

private:
    QString name_;
    std::shared_ptr<BindingTarget> target_;
    QString option_;
    ValueTransformer transformer_;
    Show show_;
    Read read_;
    bool oneWay_;
    QString group_;
};

} // namespace quillon
