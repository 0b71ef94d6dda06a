#pragma once

#include <com/ComPtr.h>
#include <com/IDispatch.h>

#include <QDialog>

#include <vector>

class QCheckBox;
class QLineEdit;

// One field of the property page: its control id, its label, the property it is bound to (by
// name, without regard to case) and whether it is a check box (else an edit).
struct PropertyPageField
{
    int control_id;
    const char* label;
    const char* property;
    bool check;
};

// The control's property page, "General": an edit or check box per field, each bound to the
// control's property by its name (looked up at every exchange, without regard to case), so the
// page works on any object that has properties of those names. The control's property table
// gives the fields.
class CSitewalkerPropPage : public QDialog
{
public:
    explicit CSitewalkerPropPage(const std::vector<PropertyPageField>& fields,
                                 QWidget* parent = nullptr);

    // The object whose properties the page shows (one reference held); null: none.
    void SetObject(IDispatch* object);
    // Fills the fields from the object's properties; a property the object lacks leaves its
    // field as it is.
    void LoadFromObject();
    // Writes every field to the object's property of its name. The first failure, else S_OK.
    HRESULT ApplyToObject();

private:
    struct Binding
    {
        int control_id;
        const char* property;
        QWidget* field;
        bool check;
    };

    std::vector<Binding> bindings;
    ComPtr<IDispatch> object;
};
