#include "audio/CAudioEngine.h"

CAudioEngine* gAudioEngine = nullptr;

CAudioEngine::CAudioEngine() = default;
CAudioEngine::~CAudioEngine() = default;
