#pragma once
// The cloud voices the toolkit can name directly, in their documented order;
// Synthesize::ConvertVoiceNametoString gives the service's full name of each.
#include <cstdint>

namespace CognitiveServicesTTS {

enum class VoiceName : std::int32_t {
    enAUCatherine = 0, enAUHayleyRUS = 1, enCALinda = 2, enCALiam = 3, enCAHeatherRUS = 4,
    enGBSusanApollo = 5, enGBHazelRUS = 6, enGBGeorgeApollo = 7, enGBLibby = 8, enIESean = 9,
    enINHeeraApollo = 10, enINPriyaRUS = 11, enINRaviApollo = 12, enUSZiraRUS = 13, enUSJessaRUS = 14,
    enUSJessaNeural = 15, enJennyNeural = 16, enUSBenjaminRUS = 17, enUSGuyNeural = 18, enUSEricNeural = 19,
    deATMichael = 20, deCHKarsten = 21, deDEHedda = 22, deDEHeddaRUS = 23, deDEStefanApollo = 24,
    deDEKatjaNeural = 25, deATJonasNeural = 26, deDEConradNeural = 27, deATIngridNeural = 28, deCHLeniNeural = 29,
    itITIsabellaNeural = 30, enUSJacobNeural = 31, deDEElkeNeural = 32, deDEKlarissaNeural = 33,
    deDELouisaNeural = 34, deDEMajaNeural = 35, deDETanjaNeural = 36, deDEChristophNeural = 37,
    deDEKasperNeural = 38, deDEKillianNeural = 39, deDEKlausNeural = 40, deDERalfNeural = 41,
};

} // namespace CognitiveServicesTTS
