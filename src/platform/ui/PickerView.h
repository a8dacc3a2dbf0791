// A picker: spinning columns (components) of rows, asked of its data source
// and delegate. The model shows each column's selected row in the middle
// with two rows above and below it as subviews (the delegate's row views, or
// labels with its titles); a tap on a row selects it and tells the delegate.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace jc {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(const std::shared_ptr<PickerView>&) = 0;
    virtual int pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>&, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> pickerViewTitleForRowForComponent(const std::shared_ptr<PickerView>&, int,
                                                                          int) {
        return std::nullopt;
    }
    // Returning a view replaces the title label of the row.
    virtual std::shared_ptr<View> pickerViewViewForRowForComponentReusingView(const std::shared_ptr<PickerView>&, int,
                                                                              int, const std::shared_ptr<View>&) {
        return nullptr;
    }
    virtual void pickerViewDidSelectRowInComponent(const std::shared_ptr<PickerView>&, int, int) {}
    virtual double pickerViewRowHeightForComponent(const std::shared_ptr<PickerView>&, int) { return 44; }
    // 0: an equal share of the width.
    virtual double pickerViewWidthForComponent(const std::shared_ptr<PickerView>&, int) { return 0; }
};

class PickerView : public View {
public:
    static std::shared_ptr<PickerView> create();
    // Pickers are 216 high; the frame gives origin and width.
    static std::shared_ptr<PickerView> initWithFrame(Rect frame);
    std::string className() const override { return "PickerView"; }

    std::shared_ptr<PickerViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource> d);
    std::shared_ptr<PickerViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> d);
    bool showsSelectionIndicator() const { return m_indicator; }
    void setShowsSelectionIndicator(bool on) { m_indicator = on; }

    int numberOfComponents() const;
    int numberOfRowsInComponent(int component) const;
    // -1 when the component has no rows.
    int selectedRowInComponent(int component) const;
    // From code: no delegate call.
    void selectRow(int row, int component, bool animated = false);
    void reloadAllComponents();
    void reloadComponent(int component);
    // The view showing a row, if the row is on screen.
    std::shared_ptr<View> viewForRowForComponent(int row, int component) const;
    // As a tap on a row: selects it and tells the delegate.
    void tapRow(int row, int component);

    bool beginTracking(Point) override { return true; }
    void endTracking(Point p, bool inside) override;

protected:
    PickerView();
    void layoutSubviews() override;
    void didMoveToWindow() override;

private:
    void rebuild();
    double componentX(int c, double* width) const;
    std::shared_ptr<PickerView> self() { return std::static_pointer_cast<PickerView>(shared_from_this()); }

    std::weak_ptr<PickerViewDataSource> m_dataSource;
    std::weak_ptr<PickerViewDelegate> m_delegate;
    std::vector<int> m_selected;
    std::vector<int> m_rowCounts;
    struct Shown {
        int row, component;
        std::shared_ptr<View> view;
    };
    std::vector<Shown> m_shown;
    bool m_indicator = false;
    bool m_loaded = false;
};

}  // namespace jc
