// Scene documents name the audio source by its type name.
#include "engine/media/audio_source.h"

using engine::AudioSource;
ENGINE_REGISTER_COMPONENT(AudioSource, "AudioSource")
