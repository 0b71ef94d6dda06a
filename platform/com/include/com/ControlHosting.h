#pragma once

#include <com/IUnknown.h>
#include <com/Variant.h>

class QWidget;

// How a container embeds a control that has a window: the container gives the control its
// site and a parent widget, the control puts its window there as a child, and the container
// moves and ends that window. What the control keeps across sessions it writes to and reads
// from a property store by key. Both sides run on the UI thread.

// A store of named values that a control saves its properties into and loads them from.
class IPropertyBag : public IUnknown
{
public:
    static constexpr IID iid() { return make_guid("55272A00-42CB-11CE-8135-00AA004BB851"); }

    // The value stored under `key` (compared without regard to ASCII case); E_INVALIDARG, and
    // `value` empty, when there is none.
    virtual HRESULT Read(const char* key, VARIANT* value) = 0;
    virtual HRESULT Write(const char* key, const VARIANT& value) = 0;

protected:
    ~IPropertyBag() = default;
};

// The container's side of one embedded control. A site may offer IServiceProvider as well.
class IControlSite : public IUnknown
{
public:
    static constexpr IID iid() { return make_guid("E996ED42-3E39-417E-B7CF-72B6ADD397A6"); }

    // The widget the control's window is a child of; null while the container has none.
    virtual QWidget* GetParentWidget() = 0;

protected:
    ~IControlSite() = default;
};

// The control's side.
class IHostedControl : public IUnknown
{
public:
    static constexpr IID iid() { return make_guid("38F5ED67-E258-4DAD-8EC8-8FC6B4ADF021"); }

    // Takes the site (one reference held), or drops it for null.
    virtual HRESULT SetClientSite(IControlSite* site) = 0;
    // Makes the control's window as a child of `parent` at the rectangle given. E_UNEXPECTED
    // when it has one already, E_INVALIDARG for no parent, E_FAIL when the control refuses.
    virtual HRESULT CreateControlWindow(QWidget* parent, int x, int y, int width, int height) = 0;
    // Moves the window inside its parent. E_UNEXPECTED without a window.
    virtual HRESULT SetWindowRect(int x, int y, int width, int height) = 0;
    // Ends the window. A window that its parent took along has ended already: S_FALSE.
    virtual HRESULT DestroyControlWindow() = 0;
    // The control's window (owned by its parent widget), or null.
    virtual QWidget* GetControlWindow() = 0;

    // Gives the properties their defaults.
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag* bag) = 0;
    // Writes the kept properties; `clear_dirty` marks the control unmodified afterwards.
    virtual HRESULT Save(IPropertyBag* bag, bool clear_dirty) = 0;
    // S_OK when a property changed since the last load or clearing save, else S_FALSE.
    virtual HRESULT IsDirty() = 0;

protected:
    ~IHostedControl() = default;
};

// A control's property page: edits the properties of the objects given, by their names.
class IControlPropertyPage : public IUnknown
{
public:
    static constexpr IID iid() { return make_guid("24FAC7A4-9F9B-41FE-B251-DC4A50ABF40A"); }

    // The object whose properties the page shows (one reference held); null drops it.
    virtual HRESULT SetObject(IDispatch* object) = 0;
    // Shows the page as a child of `parent`, filled from the object's properties.
    virtual HRESULT Activate(QWidget* parent) = 0;
    // Writes the page's fields to the object's properties by name.
    virtual HRESULT Apply() = 0;
    // Ends the page's window.
    virtual HRESULT Deactivate() = 0;
    // The page's window while active, else null.
    virtual QWidget* GetPageWindow() = 0;

protected:
    ~IControlPropertyPage() = default;
};

constexpr IID IID_IPropertyBag = IPropertyBag::iid();
constexpr IID IID_IControlSite = IControlSite::iid();
constexpr IID IID_IHostedControl = IHostedControl::iid();
constexpr IID IID_IControlPropertyPage = IControlPropertyPage::iid();

// The plainest container's site: it gives the control one parent widget (not owned) and offers
// nothing else. Starts with no reference; the control's hold on it keeps it.
class ParentWidgetSite final : public IControlSite
{
public:
    explicit ParentWidgetSite(QWidget* parent) : parent(parent) {}
    HRESULT QueryInterface(const IID& riid, void** out) override
    {
        return answer_query(out, (riid == IID_IUnknown || riid == IID_IControlSite)
                                     ? static_cast<IControlSite*>(this)
                                     : nullptr);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        return release_reference(refs, [this] { delete this; });
    }
    QWidget* GetParentWidget() override { return parent; }

private:
    ~ParentWidgetSite() = default;
    QWidget* parent;
    ULONG refs = 0;
};
