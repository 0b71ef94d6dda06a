/*
 * Builds a form from a table of fields and exchanges its values with an automation object by
 * property name. The constructor makes a widget per field and records it as a binding; loading and
 * applying both walk those bindings, after SetObject has given them an object.
 */
#include "CSitewalkerPropPage.h"

#include <com/DispCall.h>

#include <platform/AsciiText.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

CSitewalkerPropPage::CSitewalkerPropPage(const std::vector<PropertyPageField>& fields,
                                         QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("General"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto* group = new QGroupBox(this);
    auto* checks = new QVBoxLayout(group);
    layout->addWidget(group);
    for (const PropertyPageField& field : fields) {
        QWidget* widget = nullptr;
        if (field.check) {
            auto* box = new QCheckBox(QString::fromUtf8(field.label), group);
            checks->addWidget(box);
            widget = box;
        } else {
            auto* edit = new QLineEdit(this);
            edit->setMinimumWidth(240);
            form->addRow(QString::fromUtf8(field.label), edit);
            widget = edit;
        }
        widget->setObjectName(QString::fromUtf8(field.property));
        // The check flag kept here decides the casts in both exchanges, so it must match the
        // widget made above. The property name is kept as a pointer, so its text must outlive the
        // page.
        bindings.push_back({field.control_id, field.property, widget, field.check});
    }
}

void CSitewalkerPropPage::SetObject(IDispatch* dispatch)
{
    object = ComPtr<IDispatch>(dispatch);
}

void CSitewalkerPropPage::LoadFromObject()
{
    if (!object)
        return;
    for (const Binding& binding : bindings) {
        DISPID id = DISPID_UNKNOWN;
        VARIANT value;
        if (FAILED(DispGetIDOfName(object.get(), binding.property, id)) ||
            FAILED(DispGetProperty(object.get(), id, value)))
            continue;
        // The value is converted in place to what the widget shows; one that cannot be converted
        // leaves the widget unchanged.
        if (binding.check) {
            if (SUCCEEDED(VariantChangeType(value, value, VT_BOOL)))
                static_cast<QCheckBox*>(binding.field)->setChecked(value.boolVal() != 0);
        } else if (SUCCEEDED(VariantChangeType(value, value, VT_BSTR))) {
            static_cast<QLineEdit*>(binding.field)
                ->setText(QString::fromStdString(value.bstrVal()));
        }
    }
}

HRESULT CSitewalkerPropPage::ApplyToObject()
{
    if (!object)
        return E_UNEXPECTED;
    // A failure does not stop the loop: if the second of three fields fails, the third is still
    // written and the second's error is returned.
    HRESULT first = S_OK;
    for (const Binding& binding : bindings) {
        DISPID id = DISPID_UNKNOWN;
        HRESULT hr = DispGetIDOfName(object.get(), binding.property, id);
        if (SUCCEEDED(hr)) {
            // An edit's value goes out as a string whatever the property's type.
            const VARIANT value =
                binding.check
                    ? VARIANT::Bool(static_cast<QCheckBox*>(binding.field)->isChecked())
                    : VARIANT::Bstr(static_cast<QLineEdit*>(binding.field)->text().toStdString());
            hr = DispPutProperty(object.get(), id, value);
        }
        if (FAILED(hr) && SUCCEEDED(first))
            first = hr;
    }
    return first;
}
