// Sounds read after the decoders a test watches, as many as the decoders read last that stay open however long
// unread: the watched ones are no longer among those, and let go once unread for long enough. A sound's decoder runs
// no threads, and its file is none of the watched ones'.
#pragma once

#include "DecoderLease.h"
#include "DecoderTestSupport.h"
#include "Korrin/Proc/IStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class LaterReads
{
public:
    LaterReads()
    {
        const std::string path = MediaFixtures::Generate("later-reads.wav", MediaFixtures::Tone(8000, 1, 1));
        for (std::size_t i = 0; i < Korrin::Proc::DecoderLease::KeptOpen(); ++i) {
            sounds.push_back(DecoderTestSupport::Audio(path));
            EXPECT_TRUE(sounds.back()->Read());
        }
    }

private:
    std::vector<boost::intrusive_ptr<Korrin::Proc::IStreamAudio>> sounds;
};
