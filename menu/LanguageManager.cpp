/*
 * Holds the Italian and English texts as a constant array and turns them into the map that answers
 * lookups. Awake runs FillDictionary, which copies every array entry into a new map and then puts
 * that map in the class-level dictionary. From then on GetStringItem finds a key there and returns
 * the text for the language asked for, or for gameLanguage when none is given. Dictionary and
 * gameLanguage are static, so lookups need no instance, but they find texts only once the table
 * has been filled. RegisterLanguageComponents makes the class known to the component registry
 * under its name.
 */
#include "menu/LanguageManager.h"

#include "engine/core/ComponentRegistry.h"

namespace {

// One row of the table: a key and its two texts, all pointers to string literals, which live as
// long as the program, so a row owns nothing and needs no clean-up. Rows are written as bare brace
// lists, so the field order gives each string its meaning. All three fields have the same type,
// and a row with its languages swapped would still compile and show the wrong language.
struct Entry {
    // Callers must pass this string in full, suffixes included, because the lookup adds nothing to
    // it. Italian needs separate rows for some texts that English words alike: "You_Unharmed_M"
    // has "illeso" and "You_Unharmed_F" has "illesa", while both English texts are the same.
    const char* key;
    // Must not be null, since FillDictionary builds a std::string from it. Line breaks are part of
    // the text, so moving a "\n" changes where the drawn text wraps.
    const char* it;
    // Comes last in the row, so a row written with only two strings would still compile and leave
    // this pointer null; constructing a std::string from a null pointer is undefined behaviour.
    // Every row therefore needs both texts, even where they are equal, as for "Volume".
    const char* en;
};

// The table in the order its entries are added. Every character of a text
// is drawn as written: the double space in "Profile_Flight" and the trailing
// space of "Congratulations" are intended.
const Entry kEntries[] = {
    {"Profile_Select",
     "Rispondi a queste domande per personalizzare l'applicazione:",
     "Answer these quick questions to customize the app:"},
    {"Profile_Attention",
     "(fai attenzione a rispondere correttamente perché non sarà possibile fare modifiche)",
     "(be careful to answer correctly because it will not be possible to make changes)"},
    {"Profile_Gender",
     "Seleziona il tuo avatar",
     "Select your avatar"},
    {"Profile_Age",
     "Qual'è la tua età?",
     "What is your age?"},
    {"Profile_Flight",
     "Negli ultimi due anni, quanti aerei\nhai preso?",
     "In the last two years,  how many flights\nhave you taken?"},
    {"Presentation",
     "Stai per affrontare un atterraggio di emergenza\nPosizionati nel modo che ritieni più sicuro",
     "You are now going to deal with an emergency landing\nGet into the position that you believe to be safest"},
    {"Presentation_Terms",
     "Cliccando su AVANTI accetti i Termini e le condizioni d'uso",
     "By clicking NEXT, you accept the Terms and Conditions of Use"},
    {"Presentation2",
     "Adesso prova il caso in cui NON è possibile\nappoggiare la testa sul sedile di fronte a te.",
     "Let's now try the situation in which it is NOT possible\nto place the head on the seat in front of you."},
    {"Button_Next",
     "AVANTI",
     "NEXT"},
    {"Button_Close",
     "CHIUDI",
     "CLOSE"},
    {"Button_Briefing",
     "Istruzioni di sicurezza",
     "Safety briefing"},
    // Window shape, sound and outside links (desktop and browser).
    {"Turn_Device",
     "Ruota il dispositivo in orizzontale\noppure allarga la finestra",
     "Turn your device to landscape\nor make the window wider"},
    {"Turn_Paused",
     "Il gioco è in pausa",
     "The game is paused"},
    {"Volume",
     "Volume",
     "Volume"},
    {"Volume_Mute",
     "Muto (M)",
     "Mute (M)"},
    {"Link_Failed",
     "Impossibile aprire il collegamento. Indirizzo:",
     "The link could not be opened. Its address:"},
    {"Link_Copy",
     "COPIA",
     "COPY"},
    {"Help_MSG1",
     "Per cambiare posizione, trascina le icone\ngialle con un dito",
     "To change your position, drag the yellow\nicons with your finger"},
    {"Help_MSG1_Mouse",
     "Per cambiare posizione, trascina le icone\ngialle con il mouse",
     "To change your position, drag the yellow\nicons with the mouse"},
    {"Help_MSG2",
     "Quando hai finito premi IMPATTO!",
     "When you're done, press CRASH!"},
    {"Damage_Skull",
     "Frattura del CRANIO",
     "SKULL FRACTURE"},
    {"Damage_Arms",
     "Frattura delle BRACCIA",
     "ARM FRACTURE"},
    {"Damage_Abdominal",
     "Lesione all'ADDOME",
     "ABDOMINAL INJURIES"},
    {"Damage_Legs",
     "Frattura delle GAMBE",
     "LEG FRACTURE"},
    {"Injury_Skull",
     "Lesione del CRANIO",
     "SKULL INJURIES"},
    {"Injury_Arms",
     "Lesione delle BRACCIA",
     "ARM INJURIES"},
    {"Injury_Legs",
     "Lesione delle GAMBE",
     "LEG INJURIES"},
    {"Hint_Skull",
     "Consiglio:\nAppoggia la testa al sedile che hai\ndi fronte.",
     "Hint:\nPlace your head against the back\nof the seat in front of you."},
    {"Hint_Arms",
     "Consiglio:\nPosiziona le mani dietro le ginocchia\no sotto le cosce.",
     "Hint:\nHang down your arms next to the legs\nwith hands tucked behind the knees."},
    {"Hint_Abdominal",
     "Consiglio:\nStringi bene la cintura di sicurezza\nin basso sul bacino.",
     "Hint:\nTighten the seat belt across your\npelvis firmly."},
    {"Hint_Legs",
     "Consiglio:\nTieni i piedi più indietro che puoi,\nappoggiati a terra.",
     "Hint:\nTuck your feet firmly on the floor\nbehind your knees."},
    {"HintAlt_Skull",
     "Consiglio:\nPorta la testa sulle ginocchia.",
     "Hint:\nPut your head on your knees."},
    {"HintAlt_Arms",
     "Consiglio:\nPosiziona le mani dietro le ginocchia\ne abbracciale.",
     "Hint:\nPlace your hands under your thighs\nand embrace them."},
    {"Share_Head_M",
     "Mi sono fratturato il cranio in un atterraggio di emergenza!",
     "I broke my skull in an emergency landing!"},
    {"Share_Arms_M",
     "Mi sono fratturato le braccia in un atterraggio di emergenza!",
     "I broke my arms in an emergency landing!"},
    {"Share_Abdomen_M",
     "Mi sono lesionato l'addome in un atterraggio di emergenza!",
     "I suffered abdominal lesions in an emergency landing!"},
    {"Share_Legs_M",
     "Mi sono fratturato le gambe in un atterraggio di emergenza!",
     "I broke my legs in an emergency landing!"},
    {"Share_Head_F",
     "Mi sono fratturata il cranio in un atterraggio di emergenza!",
     "I broke my skull in an emergency landing!"},
    {"Share_Arms_F",
     "Mi sono fratturata le braccia in un atterraggio di emergenza!",
     "I broke my arms in an emergency landing!"},
    {"Share_Abdomen_F",
     "Mi sono lesionata l'addome in un atterraggio di emergenza!",
     "I suffered abdominal lesions in an emergency landing!"},
    {"Share_Legs_F",
     "Mi sono fratturata le gambe in un atterraggio di emergenza!",
     "I broke my legs in an emergency landing!"},
    {"Share_Head_M_Alt",
     "Mi sono lesionato il cranio in un atterraggio di emergenza!",
     "I injured my skull in an emergency landing!"},
    {"Share_Arms_M_Alt",
     "Mi sono lesionato le braccia in un atterraggio di emergenza!",
     "I injured my arms in an emergency landing!"},
    {"Share_Abdomen_M_Alt",
     "Mi sono lesionato l'addome in un atterraggio di emergenza!",
     "I suffered abdominal lesions in an emergency landing!"},
    {"Share_Legs_M_Alt",
     "Mi sono lesionato le gambe in un atterraggio di emergenza!",
     "I injured my legs in an emergency landing!"},
    {"Share_Head_F_Alt",
     "Mi sono lesionata il cranio in un atterraggio di emergenza!",
     "I injured my skull in an emergency landing!"},
    {"Share_Arms_F_Alt",
     "Mi sono lesionata le braccia in un atterraggio di emergenza!",
     "I injured my arms in an emergency landing!"},
    {"Share_Abdomen_F_Alt",
     "Mi sono lesionata l'addome in un atterraggio di emergenza!",
     "I suffered abdominal lesions in an emergency landing!"},
    {"Share_Legs_F_Alt",
     "Mi sono lesionata le gambe in un atterraggio di emergenza!",
     "I injured my legs in an emergency landing!"},
    {"Survive",
     "Sopravvivere ad un incidente aereo? si puo!",
     "Surviving a plane crash? Yes, you can!"},
    {"With",
     "Con questa app, sperimenti un atterraggio di emergenza e verifichi le azioni che faresti.",
     "With this app, you experience an emergency landing and check the actions you would do."},
    {"Male",
     "UOMO",
     "MALE"},
    {"Female",
     "DONNA",
     "FEMALE"},
    {"Congratulations",
     "Congratulazioni, ",
     "Congratulations, "},
    {"You_Unharmed_M",
     "sei uscito\nilleso dall'atterraggio di emergenza!",
     "you came out\nunharmed from this emergency landing!"},
    {"You_Unharmed_F",
     "sei uscita\nillesa dall'atterraggio di emergenza!",
     "you came out\nunharmed from this emergency landing!"},
    {"TryNext",
     "Mettiti ora alla prova con il secondo\ntipo di posizione:",
     "Put yourself to the test with the second\ntype of brace position:"},
    {"Select",
     "Seleziona lo scenario che vuoi riprovare:",
     "Select the scenario you want to try again:"},
    {"I_Unharmed_M",
     "Sono uscito illeso da un atterraggio di emergenza!",
     "I came out unharmed from an emergency landing!"},
    {"I_Unharmed_F",
     "Sono uscita illesa da un atterraggio di emergenza!",
     "I came out unharmed from an emergency landing!"},
    {"Welcome_A",
     "Benvenuti in Altuvo!",
     "Welcome to Altuvo!"},
    {"Welcome_B",
     "Questo gioco interattivo illustra una posizione di preparazione\nad un atterraggio di emergenza in un aereo di linea.",
     "This interactive game illustrates a brace position\nfor emergency landing in a passenger aircraft"},
    {"Welcome_C",
     "(Per dettagli e riferimenti bibliografici, si veda la Pagina Ufficiale)",
     "(For more details and bibliographic references, see the Official Page)"},
    {"NewMessage",
     "Caro giocatore,\r\n"
     "Altuvo ora mostra un po' di pubblicità: ci aiuta a sostenere i costi di mantenimento del gioco e a lasciarlo gratuito per tutti.\r\n"
     "Abbiamo reso gli annunci il meno invadenti possibile, e non compaiono mai mentre ti stai mettendo in posizione.\r\n"
     "Grazie per la comprensione e per il tuo sostegno!\r\n"
     "\r\n"
     "Un caro saluto,\r\n"
     "Il team di Altuvo",
     "Dear player,\r\n"
     "Altuvo now shows some advertising: it helps us pay for the upkeep of the game and keep it free for everyone.\r\n"
     "We have made the advertisements as unobtrusive as possible, and they never appear while you are getting into position.\r\n"
     "Thank you for your understanding and your support!\r\n"
     "\r\n"
     "Best regards,\r\n"
     "The Altuvo team"},
    {"TermsConditions",
     "TERMINI E CONDIZIONI D'USO\n"
     "\n"
     "1. Licenza\n"
     "Altuvo è messo a disposizione gratuitamente per un uso esclusivamente personale e non commerciale. Non è consentito copiare, modificare, distribuire, vendere o noleggiare il gioco, i suoi testi, le sue immagini o i suoi suoni, in tutto o in parte, senza il permesso scritto degli autori. Tutti i diritti non espressamente concessi sono riservati.\n"
     "\n"
     "2. Studio di ricerca e uso dei dati\n"
     "Altuvo è stato sviluppato nell'ambito di uno studio di ricerca universitario sulla sicurezza dei passeggeri negli atterraggi di emergenza. Utilizzando il gioco accetti che i dati sul suo utilizzo vengano registrati e usati in forma anonima, a fini di ricerca e per migliorare il software. Questi dati sono l'avatar e il numero di voli che indichi nel questionario, le posizioni che scegli, i risultati di ogni atterraggio simulato, le schermate che apri e una descrizione del tuo dispositivo (modello, sistema operativo, lingua). Non vengono raccolti nomi, indirizzi e-mail, numeri di telefono né la tua posizione, e i dati non possono essere ricondotti a te. Sono conservati sul server del gruppo di ricerca e pubblicati solo in forma aggregata. Quando il dispositivo non è connesso, restano sul dispositivo e vengono inviati appena torna in linea.\n"
     "\n"
     "3. Partecipazione volontaria\n"
     "La partecipazione è volontaria. Se non vuoi che i dati sul tuo utilizzo vengano registrati, smetti di usare il gioco e disinstallalo. Per qualsiasi domanda sullo studio o sui dati, scrivi al gruppo di ricerca con il pulsante di feedback della schermata informazioni.\n"
     "\n"
     "4. Limitazione di responsabilità\n"
     "Il gioco è fornito \"così com'è\", senza garanzie di alcun tipo. Nei limiti consentiti dalla legge, gli autori e l'università non sono responsabili di alcun danno diretto o indiretto derivante dall'uso del gioco, dall'impossibilità di usarlo o dalle informazioni che contiene. Le lesioni mostrate dopo un atterraggio simulato sono un'illustrazione e non una valutazione medica.\n"
     "\n"
     "5. Avvertenza di sicurezza\n"
     "Altuvo illustra una posizione di preparazione a un atterraggio di emergenza in un aereo di linea per mezzo di una simulazione semplificata. Non è un corso di addestramento e non sostituisce le istruzioni della compagnia aerea e del suo personale di cabina, la scheda di sicurezza o la dimostrazione di sicurezza a bordo: in caso di emergenza, segui sempre le istruzioni dell'equipaggio.\n"
     "\n"
     "6. Fonte\n"
     "Le posizioni di preparazione mostrate nel gioco seguono le raccomandazioni condivise dell'International Board for Research into Aircraft Crash Events (IBRACE) e il Cabin Crew Safety Training Manual dell'ICAO (Doc 10002, prima edizione, 2014). Per dettagli e riferimenti bibliografici, si veda la Pagina Ufficiale.\n"
     "\n"
     "7. Modifiche a questi termini\n"
     "Questi termini possono essere aggiornati insieme al gioco; si applica la versione mostrata nel gioco. Continuando a usare il gioco dopo un aggiornamento, accetti i termini aggiornati.",
     "TERMS AND CONDITIONS OF USE\n"
     "\n"
     "1. Licence\n"
     "Altuvo is made available free of charge for personal, non-commercial use only. You may not copy, modify, distribute, sell or rent the game, its texts, images or sounds, in whole or in part, without the written permission of its authors. All rights not expressly granted here are reserved.\n"
     "\n"
     "2. Research study and use of data\n"
     "Altuvo was developed within a university research study on passenger safety in emergency landings. By using the game you agree that data about its use are recorded and used anonymously, for research purposes and to improve the software. These data are the avatar and the number of flights you enter in the questionnaire, the positions you choose, the results of each simulated landing, the screens you open and a description of your device (model, operating system, language). No name, e-mail address, telephone number or location is collected, and the data cannot be traced back to you. They are kept on the research team's server and published only in aggregated form. While the device is offline they wait on the device and are sent when it is online again.\n"
     "\n"
     "3. Voluntary participation\n"
     "Taking part is voluntary. If you do not want your usage data to be recorded, stop using the game and uninstall it. For any question about the study or about the data, write to the research team through the feedback button on the information screen.\n"
     "\n"
     "4. Limitation of liability\n"
     "The game is provided \"as is\", without warranty of any kind. To the extent permitted by law, its authors and the university are not liable for any direct or indirect damage arising from the use of the game, from the impossibility of using it or from the information it contains. The injuries shown after a simulated landing are an illustration, not a medical assessment.\n"
     "\n"
     "5. Safety notice\n"
     "Altuvo illustrates a brace position for an emergency landing in a passenger aircraft by means of a simplified simulation. It is not a training course and does not replace the instructions of the airline and its cabin crew, the safety card or the safety demonstration on board: in an emergency, always follow the instructions of the crew.\n"
     "\n"
     "6. Source\n"
     "The brace positions shown in the game follow the consensus recommendations of the International Board for Research into Aircraft Crash Events (IBRACE) and the ICAO Cabin Crew Safety Training Manual (Doc 10002, first edition, 2014). For more details and bibliographic references, see the Official Page.\n"
     "\n"
     "7. Changes to these terms\n"
     "These terms may be updated together with the game; the version shown in the game is the one that applies. By continuing to use the game after an update, you accept the updated terms."},
};

} // namespace

// Builds the whole map in a local variable first and replaces the shared one in a single step at
// the end. It can be called again at any time: the result depends only on kEntries, so a second
// call gives the same contents. Whatever was put into dictionary by other means is lost.
void LanguageManager::FillDictionary() {
    // Filling a local map keeps the old dictionary whole until the new one is complete. If an
    // allocation throws halfway through the loop, the previous texts are still there.
    std::map<std::string, StringItem> table;
    // The literals are copied into std::string objects here, Italian first to match the
    // constructor of StringItem: the row "Button_Next" becomes a StringItem with ITString "AVANTI"
    // and ENString "NEXT". If a key were listed twice, insert_or_assign would let the later row
    // win, where insert would keep the earlier one. Otherwise the order of the rows has no effect,
    // because the map sorts by key.
    for (const Entry& e : kEntries) table.insert_or_assign(e.key, StringItem(e.it, e.en));
    // Moving hands over the finished map without copying the texts again. The old entries are
    // destroyed, so a reference or iterator into dictionary must not be kept across this call. No
    // lock is taken, so it must not run while another thread is looking up a text.
    dictionary = std::move(table);
}

// The instance carries no data of its own; it only triggers the fill of the static table. The
// chosen language is left alone, so gameLanguage keeps its value when another instance wakes up.
void LanguageManager::Awake() { FillDictionary(); }

// Reads gameLanguage anew on each call and caches nothing. A string fetched before gameLanguage is
// set keeps the language it was fetched in, so the language has to be set before the texts are
// asked for.
std::string LanguageManager::GetStringItem(const std::string& fileName) {
    // With gameLanguage at its initial EN, "Button_Close" gives "CLOSE"; once it is set to IT, the
    // same call gives "CHIUDI".
    return GetStringItem(fileName, gameLanguage);
}

// Does the actual lookup for both overloads and ignores gameLanguage, so a caller can ask for
// either language whatever the current one is. The text is returned by value, and the caller's
// string stays valid after the table is replaced.
std::string LanguageManager::GetStringItem(const std::string& fileName, Language language) {
    // Uses find and not operator[], which would insert an empty item for an unknown key and so let
    // a mistyped name grow the shared table. A key must match exactly: "button_next" does not find
    // "Button_Next".
    const auto it = dictionary.find(fileName);
    // This test has to come before the iterator is dereferenced. It also covers the time before
    // the first fill, when the map is empty and find returns end() for any key. No row has an
    // empty text, so with a valid language an empty result means that the key was not found.
    if (it == dictionary.end()) return "";
    // There is no default case, so a compiler that checks switches over enumerations can warn when
    // a language is added to the enum but not here. A new language also needs a field in Entry and
    // in StringItem.
    switch (language) {
    // For "Volume_Mute" this gives "Muto (M)".
    case Language::IT: return it->second.ITString;
    // For "Volume_Mute" this gives "Mute (M)".
    case Language::EN: return it->second.ENString;
    }
    // Reached when the value matches no enumerator, for example 2 cast to Language, which the
    // fixed underlying type allows. Without this return the function would run off its end, which
    // is undefined behaviour for a function that returns a value.
    return "";
}

// Registration happens when this function is called, not during static initialisation, so start-up
// code decides when it takes place.
void RegisterLanguageComponents() {
    // The type and its name are given separately, so renaming the class does not change the
    // registered string. Anything that asks the registry for this component by name has to use
    // exactly this spelling.
    engine::ComponentRegistry::Type<LanguageManager>("LanguageManager");
}
