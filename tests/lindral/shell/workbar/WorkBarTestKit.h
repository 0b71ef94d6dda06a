#pragma once
// What the work bar's tests share: a machine of their own (folders, metamodel, an active document
// through a stand-in main frame) with a folder of test bitmaps in the bitmap place, a recording
// owner, and helpers that build targets and read grabbed pixels.

#include <shell/workbar/WorkBarOwner.h>

#include <model/bus/Vocabulary.h>
#include <model/places/lxPlace.h>
#include <shell/CBitmap.h>
#include <shell/lxImageList.h>

#include <kesto/sElement.h>

#include <support/ObjectCoreTestKit.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

namespace workbar_test {

// Solid test bitmaps, one colour per name, in both sizes.
inline void write_bitmap(const std::string& path, int size, QColor colour)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

// A target event of the type with the attributes given as key, value pairs.
inline sElement* target(const sType& type, std::vector<std::pair<const char*, std::string>> values)
{
    auto* element = new sElement(type);
    for (const auto& [key, value] : values)
        static_cast<void>(element->set_value(sKey(key), sValue(value.c_str())));
    return element;
}

// The owner: every notification in order, answering `answer`.
class RecordingOwner : public WorkBarOwner
{
public:
    struct Call
    {
        int code;
        int index;
        std::string text;
        int drag_first;
        int drag_second;
    };

    int OnWorkBarNotify(int code, WorkBarNotifyRecord* record) override
    {
        calls.push_back({code, record ? record->index : -99, record ? record->text : "",
                         record ? record->drag_first : -99, record ? record->drag_second : -99});
        return answer;
    }

    int answer = 1;
    std::vector<Call> calls;
};

class WorkBarFixture : public core_test::CoreFixture
{
protected:
    void SetUp() override
    {
        core_test::CoreFixture::SetUp();
        // The program folder is found once per process: the bitmaps go where it points.
        lxPlace bitmap_folder("", "bitmap_directory");
        resources = bitmap_folder.get_path();
        ASSERT_FALSE(resources.empty());
        for (int size : {16, 32}) {
            const std::string n = std::to_string(size);
            write_bitmap(resources + "/proc" + n + ".bmp", size, proc_colour);
            write_bitmap(resources + "/application" + n + ".bmp", size, application_colour);
            write_bitmap(resources + "/application_shortcut" + n + ".bmp", size, proc_colour);
            // Beside the bitmap folder: a name that climbs out of it must not reach these.
            write_bitmap(resources + "/../x" + n + ".bmp", size, outside_colour);
        }
    }

    // Makes a document active, as the main frame's active child.
    OC_Document* activate_document()
    {
        frame.active_child = core_test::doc(0);
        ObjectCore::frame_link().install(&frame);
        return open_record(0);
    }

    // The default bitmap of the size, as an image list of that size shows it.
    static QImage default_image(bool small)
    {
        lxImageList list;
        list.Create(small ? 16 : 32, small ? 16 : 32, ImageListColorDdb | ImageListMask, 5, 5);
        return list.GetImage(
            list.GetImageIndex(small ? DefaultBitmap16 : DefaultBitmap32, QColor(192, 192, 192)));
    }

    static QColor centre(const QImage& image)
    {
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    const QColor proc_colour{200, 0, 0};
    const QColor application_colour{0, 0, 200};
    const QColor component_colour{0, 160, 0};
    const QColor outside_colour{250, 200, 0};
    std::string resources;
    core_test::Frame frame;
};

} // namespace workbar_test
