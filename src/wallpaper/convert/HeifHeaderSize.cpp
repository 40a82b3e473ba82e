// A HEIF file's size is in the item properties of its 'meta' box: the primary item's coded size (ispe),
// then its crop (clap) and quarter turns (irot) in the order the item lists them, which is how libheif
// gives the picture its size. libheif itself would read the whole file (the coded data included) before
// telling it, so the boxes are read here: the file type, then the 'meta' box, skipping everything else.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "wallpaper/convert/HeaderBytes.h"
#include "wallpaper/convert/HeaderSizes.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

namespace {

// A 'meta' box holds item descriptions and small tables; one this large is no picture's.
constexpr uint64_t kMaxMetaBytes = 16 * 1024 * 1024;

// The brands libheif reads a file by (one of them must be among the compatible ones); a file of none of them,
// such as an image sequence alone, it refuses.
constexpr std::string_view kReadBrands[] = {"heic", "heix", "mif1", "avif", "jpeg"};

uint32_t Big32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint16_t Big16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Bytes held in memory, read front to back; a read past the end is a damaged box.
class BoxReader {
public:
    BoxReader(const uint8_t* data, std::size_t length) : data_(data), length_(length) {}

    bool atEnd() const { return position_ == length_; }
    std::size_t left() const { return length_ - position_; }

    const uint8_t* Take(std::size_t count) {
        if (count > left()) {
            ThrowDamaged();
        }
        const uint8_t* taken = data_ + position_;
        position_ += count;
        return taken;
    }
    uint8_t U8() { return *Take(1); }
    uint16_t U16() { return Big16(Take(2)); }
    uint32_t U32() { return Big32(Take(4)); }
    uint32_t Sized(bool wide) { return wide ? U32() : U16(); }

    // The next child box: its type and its contents (a size of 0 runs to the end of the parent).
    struct HeifBox Next();

private:
    const uint8_t* data_;
    std::size_t length_;
    std::size_t position_ = 0;
};

struct HeifBox {
    std::string_view type;
    BoxReader body;
};

HeifBox BoxReader::Next() {
    uint64_t size = U32();
    const auto type = std::string_view(reinterpret_cast<const char*>(Take(4)), 4);
    uint64_t header = 8;
    if (size == 1) {
        const uint64_t high = U32();
        size = high << 32 | U32();
        header = 16;
    } else if (size == 0) {
        size = left() + header;
    }
    if (size < header) {
        ThrowDamaged();
    }
    const auto bodyLength = static_cast<std::size_t>(size - header);
    return {type, BoxReader(Take(bodyLength), bodyLength)};
}

// A FullBox's version; its flags go to `flags`.
uint8_t FullBoxVersion(BoxReader& body, uint32_t* flags = nullptr) {
    const uint32_t word = body.U32();
    if (flags != nullptr) {
        *flags = word & 0x00FFFFFF;
    }
    return static_cast<uint8_t>(word >> 24);
}

void CheckBrands(BoxReader ftyp) {
    const auto majorBrand = std::string_view(reinterpret_cast<const char*>(ftyp.Take(4)), 4);
    ftyp.Take(4);  // minor version
    bool readable = false;
    while (ftyp.left() >= 4) {
        const auto brand = std::string_view(reinterpret_cast<const char*>(ftyp.Take(4)), 4);
        for (const std::string_view known : kReadBrands) {
            readable = readable || brand == known;
        }
    }
    if (majorBrand == "mif3") {
        ThrowUnsupported("HEIF files in the compact layout (brand mif3)");
    }
    if (!readable) {
        ThrowUnsupported("HEIF files of this kind");
    }
}

// What the 'meta' box says about the primary item.
struct HeifItems {
    std::optional<uint32_t> primary;
    bool primaryListed = false;       // an 'infe' entry describes it
    bool primaryIsPicture = true;     // and its type is not metadata
    std::vector<HeifBox> properties;  // 'ipco', in order (associations count from 1)
    std::vector<uint16_t> assigned;   // the primary item's property indexes, in order
};

void ReadItemInfo(BoxReader iinf, HeifItems& items) {
    const uint8_t version = FullBoxVersion(iinf);
    iinf.Sized(version != 0);  // entry count; the boxes that follow say as much
    while (!iinf.atEnd()) {
        HeifBox entry = iinf.Next();
        if (entry.type != "infe") {
            continue;
        }
        const uint8_t entryVersion = FullBoxVersion(entry.body);
        if (entryVersion < 2) {
            continue;  // the old form, without an item type: not used for pictures
        }
        const uint32_t id = entry.body.Sized(entryVersion >= 3);
        entry.body.U16();  // protection index
        const auto type = std::string_view(reinterpret_cast<const char*>(entry.body.Take(4)), 4);
        if (items.primary && id == *items.primary) {
            items.primaryListed = true;
            items.primaryIsPicture = type != "Exif" && type != "mime" && type != "uri ";
        }
    }
}

void ReadPropertyAssociations(BoxReader ipma, uint32_t primary, HeifItems& items) {
    uint32_t flags = 0;
    const uint8_t version = FullBoxVersion(ipma, &flags);
    const uint32_t entries = ipma.U32();
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t id = ipma.Sized(version >= 1);
        const uint8_t count = ipma.U8();
        for (uint8_t j = 0; j < count; ++j) {
            // The top bit marks a property a reader must understand; the rest is the index.
            const uint16_t index = (flags & 1) != 0 ? ipma.U16() & 0x7FFF : ipma.U8() & 0x7F;
            if (id == primary) {
                items.assigned.push_back(index);
            }
        }
    }
}

HeifItems ReadMeta(BoxReader meta) {
    FullBoxVersion(meta);
    HeifItems items;
    std::optional<BoxReader> iinf;
    std::vector<BoxReader> ipmas;
    while (!meta.atEnd()) {
        HeifBox box = meta.Next();
        if (box.type == "pitm") {
            const uint8_t version = FullBoxVersion(box.body);
            items.primary = box.body.Sized(version != 0);
        } else if (box.type == "iinf") {
            iinf = box.body;
        } else if (box.type == "iprp") {
            while (!box.body.atEnd()) {
                HeifBox part = box.body.Next();
                if (part.type == "ipco" && items.properties.empty()) {
                    while (!part.body.atEnd()) {
                        items.properties.push_back(part.body.Next());
                    }
                } else if (part.type == "ipma") {
                    ipmas.push_back(part.body);
                }
            }
        }
    }
    if (!items.primary || !iinf) {
        ThrowDamaged();
    }
    ReadItemInfo(*iinf, items);
    for (const BoxReader& ipma : ipmas) {
        ReadPropertyAssociations(ipma, *items.primary, items);
    }
    if (!items.primaryListed || !items.primaryIsPicture) {
        ThrowDamaged();
    }
    return items;
}

// The side a clean aperture of numerator / denominator pixels keeps: libheif rounds it half up (and then
// towards zero).
int64_t CleanApertureSide(int32_t numerator, int32_t denominator) {
    if (denominator == 0) {
        ThrowDamaged();
    }
    return (int64_t{numerator} + denominator / 2) / denominator;
}

}  // namespace

PictureSize HeifHeaderSize(HeaderBytes& bytes) {
    uint64_t offset = 0;
    bool sawType = false;
    std::optional<HeifItems> items;
    while (!items) {
        if (offset >= bytes.size()) {
            ThrowIncomplete();  // no 'meta' box
        }
        const uint8_t* head = bytes.At(offset, 8);
        uint64_t size = Big32(head);
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        uint64_t header = 8;
        if (size == 1) {
            const uint8_t* large = bytes.At(offset + 8, 8);
            size = uint64_t{Big32(large)} << 32 | Big32(large + 4);
            header = 16;
        } else if (size == 0) {
            size = bytes.size() - offset;
        }
        if (size < header) {
            ThrowDamaged();
        }
        if (type == "ftyp" || type == "meta") {
            if (size > kMaxMetaBytes) {
                ThrowDamaged();
            }
            const auto bodyLength = static_cast<std::size_t>(size - header);
            const BoxReader body(bytes.At(offset + header, bodyLength), bodyLength);
            if (type == "ftyp" && !sawType) {
                CheckBrands(body);
                sawType = true;
            } else if (type == "meta") {
                if (!sawType) {
                    ThrowDamaged();
                }
                items = ReadMeta(body);  // its boxes stay in the window: no more reads from here on
            }
        }
        if (size > bytes.size() - offset) {
            break;
        }
        offset += size;
    }
    if (!items) {
        ThrowIncomplete();
    }

    std::optional<PictureSize> size;
    for (const uint16_t index : items->assigned) {
        if (index == 0) {
            continue;  // no property
        }
        if (index > items->properties.size()) {
            ThrowDamaged();
        }
        HeifBox property = items->properties[index - 1];
        if (property.type == "ispe") {
            FullBoxVersion(property.body);
            const uint32_t width = property.body.U32();
            const uint32_t height = property.body.U32();
            size = PictureSize{width, height};
        } else if (property.type == "clap" && size) {
            // libheif takes the fields as signed numbers.
            const auto field = [&] { return static_cast<int32_t>(property.body.U32()); };
            const int32_t widthNumerator = field();
            const int32_t widthDenominator = field();
            const int32_t heightNumerator = field();
            const int32_t heightDenominator = field();
            const int64_t width = CleanApertureSide(widthNumerator, widthDenominator);
            const int64_t height = CleanApertureSide(heightNumerator, heightDenominator);
            if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
                ThrowDamaged();
            }
            size = PictureSize{static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
        } else if (property.type == "irot" && size) {
            const uint8_t quarterTurns = property.body.U8() & 0x03;
            if (quarterTurns % 2 == 1) {
                size = PictureSize{size->height, size->width};
            }
        }
    }
    if (!size || size->width == 0 || size->height == 0) {
        ThrowDamaged();  // the decoder refuses a picture without a coded size
    }
    return *size;
}

}  // namespace drivane::convert
