// Pictures for the transition tests: BGRA frames drawn from a function of the position, pixel reads, renders through
// the effect factory.
#pragma once

#include "Korrin/Conf/Codes.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/ImplNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

namespace TransitionTestSupport {

using Picture = boost::intrusive_ptr<Korrin::Proc::IDataVideo>;
using Colour = std::array<int, 3>; // r, g, b

// Makes small pictures with known contents, reads them back and compares them, and hands out
// initialized transition effects. Draw asks a function for the colour of each position and writes
// it as opaque BGRA; Solid goes through it, and At undoes its byte order, so tests deal in r, g, b
// only. EffectOf turns a settings record into an effect by way of the one factory that Effects
// keeps.
inline Picture Draw(int width, int height, const std::function<Colour(int x, int y)>& colour)
{
    Picture picture = Korrin::Proc::DataVideoFF::Create(Korrin::Conf::PIXEL_FORMAT_BGRA, width, height, 1, 1);
    for (int y = 0; y < height; ++y) {
        // Rows are found by the line size, which may be larger than width * 4. The offset is
        // widened before the multiplication so that it is not computed in 32 bits.
        uint8_t* row = picture->GetData(0) + static_cast<std::ptrdiff_t>(y) * picture->GetLineSize(0);
        for (int x = 0; x < width; ++x) {
            const Colour c = colour(x, y);
            row[x * 4 + 0] = static_cast<uint8_t>(c[2]);
            row[x * 4 + 1] = static_cast<uint8_t>(c[1]);
            row[x * 4 + 2] = static_cast<uint8_t>(c[0]);
            row[x * 4 + 3] = 255;
        }
    }
    return picture;
}

inline Picture Solid(int width, int height, Colour colour)
{
    return Draw(width, height, [colour](int, int) { return colour; });
}

// The position is not checked, so it has to lie inside the picture.
inline Colour At(Korrin::Proc::IDataVideo& picture, int x, int y)
{
    const uint8_t* p = picture.GetData(0) + static_cast<std::ptrdiff_t>(y) * picture.GetLineSize(0) + x * 4;
    return Colour { p[2], p[1], p[0] };
}

// The largest difference of one channel between two pictures of one size (alpha included, as opaque 255).
inline int MaxDifference(Korrin::Proc::IDataVideo& a, Korrin::Proc::IDataVideo& b)
{
    // The loop limits come from the first picture alone. Bytes are promoted to int before the
    // subtraction, so 10 against 250 gives 240 and does not wrap.
    int worst = 0;
    for (uint32_t y = 0; y < a.GetHeight(); ++y) {
        const uint8_t* pa = a.GetData(0) + static_cast<std::ptrdiff_t>(y) * a.GetLineSize(0);
        const uint8_t* pb = b.GetData(0) + static_cast<std::ptrdiff_t>(y) * b.GetLineSize(0);
        for (uint32_t i = 0; i < a.GetWidth() * 4; ++i)
            worst = std::max(worst, std::abs(pa[i] - pb[i]));
    }
    return worst;
}

inline Korrin::Proc::IEffectFactory& Effects()
{
    static const boost::intrusive_ptr<Korrin::Proc::IEffectFactory> factory
        = Korrin::Core::CoreManager::Instance()->GetEffectFactory();
    return *factory;
}

// Gives null when the factory has no transition for the record's class id, so a caller has to
// check the result before using it.
inline boost::intrusive_ptr<Korrin::Proc::ITransitionEffectVideo> EffectOf(const Korrin::Proc::Settings& record)
{
    const auto effect = Effects().CreateVideoTransitionEffect(record.GetClassId(), Korrin::Proc::ImplNames::DEFAULT);
    if (effect)
        effect->Initialize(record);
    return effect;
}

} // namespace TransitionTestSupport
