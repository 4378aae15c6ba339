/*
 * One call fills the engine's component registry. Each Type chain ties the names that scene files
 * use to the members of one class: Field binds data and event lists, Method binds a member
 * function directly, and Call goes through a lambda that unpacks a MethodArgument, which carries a
 * node and a JSON value. State behaviours follow as factories, and two further functions then add
 * their own groups. The strings are a contract with the files: a C++ member can be renamed freely,
 * but a changed string no longer matches the files that use it.
 */
#include "toolbox/presentation/PresentationComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "toolbox/presentation/AckOnStateCompletion.h"
#include "toolbox/presentation/AckOnStateEnter.h"
#include "toolbox/presentation/AckOnStateExit.h"
#include "toolbox/presentation/AdaptWidth.h"
#include "toolbox/presentation/CanvasSafeArea.h"
#include "toolbox/presentation/DummyAudioSource.h"
#include "toolbox/presentation/ExperienceSwitcher.h"
#include "toolbox/presentation/Menu.h"
#include "toolbox/presentation/MenuManager.h"
#include "toolbox/presentation/Noiser.h"
#include "toolbox/presentation/PauseManager.h"
#include "toolbox/presentation/PlaySound.h"
#include "toolbox/presentation/PopUp.h"
#include "toolbox/presentation/CameraAndFaceComponents.h"
#include "toolbox/presentation/PoseAndPathComponents.h"
#include "toolbox/presentation/QuitApplication.h"
#include "toolbox/presentation/ReceiveAck.h"
#include "toolbox/presentation/SceneLoader.h"
#include "toolbox/presentation/SoundAnalyzer.h"
#include "toolbox/presentation/StartupEvents.h"
#include "toolbox/presentation/UIScreenFade.h"
#include "toolbox/presentation/VersionVisualizer.h"
#include "toolbox/presentation/ChangeRenderQueue.h"
#include "toolbox/presentation/EnableByDevice.h"
#include "toolbox/presentation/EventOnKeyboardInput.h"
#include "toolbox/presentation/EventOnTap.h"
#include "toolbox/presentation/ExternalLinks.h"
#include "toolbox/presentation/OverlayScreenFade.h"
#include "toolbox/presentation/PlayRandomClipWhenEnabled.h"
#include "toolbox/presentation/Screenshot.h"
#include "toolbox/presentation/SetActiveOnPlatform.h"
#include "toolbox/presentation/ShowFramerate.h"
#include "toolbox/presentation/ToggleNodes.h"
#include "toolbox/presentation/WindowCommands.h"
#include "toolbox/presentation/BuildConfigurationEnabler.h"
#include "toolbox/presentation/DestroyOutsideEditor.h"
#include "toolbox/presentation/EventOnKeyButtonInput.h"
#include "toolbox/presentation/ForceWindowMode.h"
#include "toolbox/presentation/Note.h"
#include "toolbox/presentation/ResolutionSetter.h"
#include "toolbox/presentation/Tags.h"

namespace ostrane::toolbox {

namespace {
// A null node and a node without a T both give nullptr, so the callee gets a null pointer in
// either case.
template <class T> T* On(engine::Node* n) { return n ? n->GetComponent<T>() : nullptr; }
using engine::ComponentRegistry;
using engine::MethodArgument;
} // namespace

// The using directives let types from the uisystem, animation and audio namespaces be named bare.
// Types in ui, debugutility and windows are written with their prefix below. A new component needs
// its include above and a chain here before a scene file can name it.
void RegisterPresentationComponents() {
    using namespace ostrane::uisystem;
    using namespace ostrane::toolbox::animation;
    using namespace ostrane::toolbox::audio;

    // The keys backButton and opened leave out the m_ prefix of the members they fill.
    // SetVisibility tests is_boolean first because get<bool> throws on other JSON types. Any value
    // that is not a boolean counts as false, so true passes true, while 1, "true" and null all
    // pass false.
    ComponentRegistry::Type<Menu>("Menu")
        .Field("backButton", &Menu::m_backButton)
        .Field("autoAlign", &Menu::autoAlign)
        .Field("hideOnStart", &Menu::hideOnStart)
        .Field("opened", &Menu::m_opened)
        .Method("Show", &Menu::Show)
        .Method("Disable", &Menu::Disable)
        .Call("SetVisibility", [](Menu& m, const MethodArgument& a) { m.SetVisibility(a.value.is_boolean() && a.value.get<bool>()); });
    // ShowMenu and ShowPopupMenu take their target from the argument's node, not from its value,
    // and look up the Menu on it; without one they pass null. HideCurrentMenu ignores its argument
    // and passes a fixed false, so a scene file cannot choose the other setting.
    ComponentRegistry::Type<MenuManager>("MenuManager")
        .Field("startMenu", &MenuManager::startMenu)
        .Call("ShowMenu", [](MenuManager& m, const MethodArgument& a) { m.ShowMenu(On<Menu>(a.node)); })
        .Call("ShowPopupMenu", [](MenuManager& m, const MethodArgument& a) { m.ShowPopupMenu(On<Menu>(a.node)); })
        .Method("HidePopupMenu", &MenuManager::HidePopupMenu)
        .Method("ShowPreviousMenu", &MenuManager::ShowPreviousMenu)
        .Call("HideCurrentMenu", [](MenuManager& m, const MethodArgument&) { m.HideCurrentMenu(false); })
        .Method("BackKeyDownConsequences", &MenuManager::BackKeyDownConsequences);
    // Only fields are bound here, so a scene file can configure this component but finds no method
    // to call by name. The keys equal the member names; factor, factorType and scaleFactor are
    // separate settings and easily mixed up.
    ComponentRegistry::Type<AdaptWidth>("AdaptWidth")
        .Field("adaptType", &AdaptWidth::adaptType)
        .Field("referenceRect", &AdaptWidth::referenceRect)
        .Field("scaleTransform", &AdaptWidth::scaleTransform)
        .Field("factorType", &AdaptWidth::factorType)
        .Field("scaleFactor", &AdaptWidth::scaleFactor)
        .Field("fixedValue", &AdaptWidth::fixedValue)
        .Field("maxWidth", &AdaptWidth::maxWidth)
        .Field("factor", &AdaptWidth::factor)
        .Field("onChange", &AdaptWidth::onChange);
    // The delay and the two ease durations are stored in m_ members, while the other keys equal
    // their member names. The delay before popping (delay) and hideDelay are separate fields. Keys
    // such as startHided and onHided have to stay letter for letter as the files spell them.
    ComponentRegistry::Type<PopUp>("PopUp")
        .Field("delay", &PopUp::m_delay)
        .Field("easeInDuration", &PopUp::m_easeInDuration)
        .Field("easeOutDuration", &PopUp::m_easeOutDuration)
        .Field("multiple", &PopUp::multiple)
        .Field("easeIn", &PopUp::easeIn)
        .Field("easeOut", &PopUp::easeOut)
        .Field("startHided", &PopUp::startHided)
        .Field("automatic", &PopUp::automatic)
        .Field("instant", &PopUp::instant)
        .Field("autoHide", &PopUp::autoHide)
        .Field("hideDelay", &PopUp::hideDelay)
        .Field("onPopUp", &PopUp::onPopUp)
        .Field("onComplete", &PopUp::onComplete)
        .Field("onHided", &PopUp::onHided)
        .Method("Pop", &PopUp::Pop)
        .Method("Hide", &PopUp::Hide)
        .Method("HideAndPop", &PopUp::HideAndPop);
    // The registered name leaves out the C++ namespace, as it does for the other qualified types
    // below. Two classes with the same short name would therefore need different strings here.
    ComponentRegistry::Type<ui::CanvasSafeArea>("CanvasSafeArea")
        .Field("activeBorders", &ui::CanvasSafeArea::activeBorders)
        .Field("excludeAppleDevices", &ui::CanvasSafeArea::excludeAppleDevices)
        .Field("reduceHeightFactor", &ui::CanvasSafeArea::reduceHeightFactor);
    // The boolean argument is the fadeVolume flag, and anything else means a fade without the
    // volume. The fixed -1 equals ScreenFade::DEFAULT_FADE_TIME, which stands for the fadeTime
    // field, so a scene file sets the length through that field and not through the call. The wait
    // that In and Out return is dropped, because a call from a file has no sequence to await it.
    ComponentRegistry::Type<UIScreenFade>("UIScreenFade")
        .Field("fadeTime", &UIScreenFade::m_fadeTime)
        .Field("fadeColor", &UIScreenFade::m_fadeColor)
        .Field("fadeOnStart", &UIScreenFade::fadeOnStart)
        .Field("parentIsNotDestructible", &UIScreenFade::parentIsNotDestructible)
        .Field("onFadeIn", &UIScreenFade::onFadeIn)
        .Field("onFadeOut", &UIScreenFade::onFadeOut)
        .Call("In", [](UIScreenFade& f, const MethodArgument& a) { f.In(a.value.is_boolean() && a.value.get<bool>(), -1); })
        .Call("Out", [](UIScreenFade& f, const MethodArgument& a) { f.Out(a.value.is_boolean() && a.value.get<bool>(), -1); });
    // LoadScene has two overloads, so the lambda picks one by the JSON type; a plain Method
    // binding would be ambiguous. The remaining methods have no overload and are bound directly.
    ComponentRegistry::Type<SceneLoader>("SceneLoader")
        .Field("overrideMainScene", &SceneLoader::overrideMainScene)
        .Call("LoadScene", [](SceneLoader& l, const MethodArgument& a) {
            // The string "3" is looked up as a scene called 3, while the number 3 is a build
            // index. A fraction such as 3.0, a boolean or null matches neither branch, and the
            // call does nothing.
            if (a.value.is_string()) l.LoadScene(a.value.get<std::string>());
            else if (a.value.is_number_integer()) l.LoadScene(a.value.get<int>());
        })
        .Method("LoadNextScene", &SceneLoader::LoadNextScene)
        .Method("LoadPrevScene", &SceneLoader::LoadPrevScene)
        .Method("ReloadCurrentScene", &SceneLoader::ReloadCurrentScene)
        .Method("LoadMainScene", &SceneLoader::LoadMainScene)
        .Method("Exit", &SceneLoader::Exit);
    // SetPause treats anything but a JSON true as false, so a call with a missing or mistyped
    // value asks for a resume and not for a pause. The four event lists are bound as fields, which
    // lets a scene file attach its listeners.
    ComponentRegistry::Type<PauseManager>("PauseManager")
        .Field("pausePlayingAudiosources", &PauseManager::pausePlayingAudiosources)
        .Field("excludedSources", &PauseManager::excludedSources)
        .Field("pauseOnLostFocus", &PauseManager::pauseOnLostFocus)
        .Field("resumeOnGainFocus", &PauseManager::resumeOnGainFocus)
        .Field("allowFocusControlInEditor", &PauseManager::allowFocusControlInEditor)
        .Field("onPause", &PauseManager::onPause)
        .Field("onResume", &PauseManager::onResume)
        .Field("onDisablePause", &PauseManager::onDisablePause)
        .Field("onEnablePause", &PauseManager::onEnablePause)
        .Call("SetPause", [](PauseManager& p, const MethodArgument& a) { p.SetPause(a.value.is_boolean() && a.value.get<bool>()); })
        .Method("TogglePause", &PauseManager::TogglePause)
        .Method("ResetPauseState", &PauseManager::ResetPauseState);
    // Exit is bound so that an event in a scene file can take the same path as the Escape key in
    // Update.
    ComponentRegistry::Type<QuitApplication>("QuitApplication")
        .Field("loadMainSceneBeforeQuit", &QuitApplication::loadMainSceneBeforeQuit)
        .Method("Exit", &QuitApplication::Exit);
    // Both event lists are filled from the file, so they must be registered as fields even though
    // nothing calls this component by name.
    ComponentRegistry::Type<StartupEvents>("StartupEvents")
        .Field("environment", &StartupEvents::environment)
        .Field("delay", &StartupEvents::delay)
        .Field("onAwake", &StartupEvents::onAwake)
        .Field("onStart", &StartupEvents::onStart);
    // Ack itself is not bound; it reaches a ReceiveAck through the IAckable interface. The file
    // only supplies the listeners that Ack then invokes.
    ComponentRegistry::Type<ReceiveAck>("ReceiveAck").Field("onReceiveAck", &ReceiveAck::onReceiveAck);
    // The key audioSource fills a member called audioSourceNode. DummyAudioSource below uses the
    // same pairing, so both components read alike in a scene file.
    ComponentRegistry::Type<SoundAnalyzer>("SoundAnalyzer").Field("audioSource", &SoundAnalyzer::audioSourceNode);
    ComponentRegistry::Type<DummyAudioSource>("DummyAudioSource")
        .Field("audioSource", &DummyAudioSource::audioSourceNode)
        .Method("Play", &DummyAudioSource::Play)
        .Method("Stop", &DummyAudioSource::Stop);
    ComponentRegistry::Type<Noiser>("Noiser").Field("intensity", &Noiser::intensity).Field("speed", &Noiser::speed);
    // The keys settedExperience and settedPlatform drop the m_ prefix but keep the rest of the
    // member names, and useSettedInEditor follows the same spelling.
    ComponentRegistry::Type<ExperienceSwitcher>("ExperienceSwitcher")
        .Field("settedExperience", &ExperienceSwitcher::m_settedExperience)
        .Field("settedPlatform", &ExperienceSwitcher::m_settedPlatform)
        .Field("useSettedInEditor", &ExperienceSwitcher::useSettedInEditor)
        .Field("onChangeExperience", &ExperienceSwitcher::onChangeExperience);
    ComponentRegistry::Type<VersionVisualizer>("VersionVisualizer")
        .Field("prefix", &VersionVisualizer::prefix)
        .Field("suffix", &VersionVisualizer::suffix);

    // The first six keys repeat those of UIScreenFade, since both fades carry the ScreenFade
    // settings. They are listed again because each chain names the full set for its own type. In
    // and Out are not bound here, so a file can call them by name on a UIScreenFade but not
    // through this chain.
    ComponentRegistry::Type<OverlayScreenFade>("OverlayScreenFade")
        .Field("fadeTime", &OverlayScreenFade::m_fadeTime)
        .Field("fadeColor", &OverlayScreenFade::m_fadeColor)
        .Field("fadeOnStart", &OverlayScreenFade::fadeOnStart)
        .Field("parentIsNotDestructible", &OverlayScreenFade::parentIsNotDestructible)
        .Field("onFadeIn", &OverlayScreenFade::onFadeIn)
        .Field("onFadeOut", &OverlayScreenFade::onFadeOut)
        .Method("SetUIFade", &OverlayScreenFade::SetUIFade)
        .Method("SetFadeLevel", &OverlayScreenFade::SetFadeLevel);
    ComponentRegistry::Type<ChangeRenderQueue>("ChangeRenderQueue").Field("renderQueue", &ChangeRenderQueue::renderQueue);
    // The key clips fills clipPaths; the other two keys equal their member names.
    ComponentRegistry::Type<PlayRandomClipWhenEnabled>("PlayRandomClipWhenEnabled")
        .Field("randomPitchRange", &PlayRandomClipWhenEnabled::randomPitchRange)
        .Field("destroyAfterEnable", &PlayRandomClipWhenEnabled::destroyAfterEnable)
        .Field("clips", &PlayRandomClipWhenEnabled::clipPaths);
    // The keys activate and deactivate are fields, not calls. DisableActivation is the one method
    // a file can name here.
    ComponentRegistry::Type<SetActiveOnPlatform>("SetActiveOnPlatform")
        .Field("platform", &SetActiveOnPlatform::platform)
        .Field("activate", &SetActiveOnPlatform::activate)
        .Field("deactivate", &SetActiveOnPlatform::deactivate)
        .Method("DisableActivation", &SetActiveOnPlatform::DisableActivation);
    // These keys differ by a single letter: forceDevice and forcedDevice are separate members, and
    // swapping them would still look right at a glance.
    ComponentRegistry::Type<EnableByDevice>("EnableByDevice")
        .Field("forceDevice", &EnableByDevice::forceDevice)
        .Field("forcedDevice", &EnableByDevice::forcedDevice);
    // The lambda discards the argument and whatever Take returns, so the value given in the file
    // has no effect.
    ComponentRegistry::Type<Screenshot>("Screenshot").Field("superSize", &Screenshot::superSize).Call("Take", [](Screenshot& s, const MethodArgument&) { s.Take(); });
    ComponentRegistry::Type<debugutility::ShowFramerate>("ShowFramerate").Field("updateInterval", &debugutility::ShowFramerate::updateInterval);
    ComponentRegistry::Type<debugutility::ToggleNodes>("ToggleNodes")
        .Field("nodes", &debugutility::ToggleNodes::nodes)
        .Method("Toggle", &debugutility::ToggleNodes::Toggle);
    // This type has one event list for its key. EventOnKeyButtonInput further down has a similar
    // name but separate lists for down and up, so the keys of one do not fit the other.
    ComponentRegistry::Type<EventOnKeyboardInput>("EventOnKeyboardInput")
        .Field("editorOnly", &EventOnKeyboardInput::editorOnly)
        .Field("keyCode", &EventOnKeyboardInput::keyCode)
        .Field("onInputReceived", &EventOnKeyboardInput::onInputReceived);
    ComponentRegistry::Type<EventOnTap>("EventOnTap")
        .Field("editorOnly", &EventOnTap::editorOnly)
        .Field("onInputReceived", &EventOnTap::onInputReceived);
    // QuitApplication is a method name here and has nothing to do with the component type
    // registered under the same string above; types and methods are named in different places of a
    // chain.
    ComponentRegistry::Type<windows::WindowCommands>("WindowCommands")
        .Method("MinimizeWindow", &windows::WindowCommands::MinimizeWindow)
        .Method("QuitApplication", &windows::WindowCommands::QuitApplication);
    // The link fields are plain data from the file, and the Open methods are bound without a
    // lambda. Fields and methods do not share a naming pattern throughout: privacyPolicy stands
    // beside OpenPolicy, and supportEmail beside OpenSupport.
    ComponentRegistry::Type<ExternalLinks>("ExternalLinks")
        .Field("privacyPolicy", &ExternalLinks::privacyPolicy)
        .Field("tersAndConditions", &ExternalLinks::tersAndConditions)
        .Field("supportEmail", &ExternalLinks::supportEmail)
        .Field("instagram", &ExternalLinks::instagram)
        .Field("facebook", &ExternalLinks::facebook)
        .Field("twitter", &ExternalLinks::twitter)
        .Method("OpenInstagram", &ExternalLinks::OpenInstagram)
        .Method("OpenFacebook", &ExternalLinks::OpenFacebook)
        .Method("OpenTwitter", &ExternalLinks::OpenTwitter)
        .Method("OpenPolicy", &ExternalLinks::OpenPolicy)
        .Method("OpenTerms", &ExternalLinks::OpenTerms)
        .Method("OpenSupport", &ExternalLinks::OpenSupport);
    // Both event lists belong to the one keyCode, so a file needs a second component to listen for
    // another key.
    ComponentRegistry::Type<EventOnKeyButtonInput>("EventOnKeyButtonInput")
        .Field("editorOnly", &EventOnKeyButtonInput::editorOnly)
        .Field("keyCode", &EventOnKeyButtonInput::keyCode)
        .Field("onButtonDown", &EventOnKeyButtonInput::onButtonDown)
        .Field("onButtonUp", &EventOnKeyButtonInput::onButtonUp);
    // Both setters are static, so the lambdas leave the instance unnamed and the change applies to
    // the whole program, whichever component the event names.
    ComponentRegistry::Type<ResolutionSetter>("ResolutionSetter")
        .Field("scale", &ResolutionSetter::scale)
        .Field("targetFramerate", &ResolutionSetter::targetFramerate)
        .Call("SetResolution", [](ResolutionSetter&, const MethodArgument& a) {
            // is_number accepts whole numbers as well as fractions, so 1 and 0.5 both work. A
            // string such as "0.5" is ignored.
            if (a.value.is_number()) ResolutionSetter::SetResolution(a.value.get<float>());
        })
        .Call("SetTargetFramerate", [](ResolutionSetter&, const MethodArgument& a) {
            // The test here is narrower: 60 is accepted, but 60.0 is a JSON float and is ignored,
            // leaving the rate as it was.
            if (a.value.is_number_integer()) ResolutionSetter::SetTargetFramerate(a.value.get<int>());
        });
    // A chain without fields or methods still makes the name known, so a file can attach the
    // component. DestroyOutsideEditor is registered in the same way.
    ComponentRegistry::Type<ForceWindowMode>("ForceWindowMode");
    ComponentRegistry::Type<Note>("Note").Field("message", &Note::message);
    ComponentRegistry::Type<DestroyOutsideEditor>("DestroyOutsideEditor");
    // The key buildConfigurations fills buildConfigurationsPath, so the key and the member differ
    // by more than a prefix here.
    ComponentRegistry::Type<BuildConfigurationEnabler>("BuildConfigurationEnabler")
        .Field("buildConfigurations", &BuildConfigurationEnabler::buildConfigurationsPath)
        .Field("selectedConfigurationName", &BuildConfigurationEnabler::selectedConfigurationName)
        .Field("onSameConfiguration", &BuildConfigurationEnabler::onSameConfiguration)
        .Field("onDifferentConfiguration", &BuildConfigurationEnabler::onDifferentConfiguration);
    // Values other than strings are skipped, which keeps get<std::string> from throwing. An empty
    // string is still a string and is passed on.
    ComponentRegistry::Type<Tags>("Tags")
        .Field("tags", &Tags::tags)
        .Call("AddTag", [](Tags& t, const MethodArgument& a) { if (a.value.is_string()) t.AddTag(a.value.get<std::string>()); })
        .Call("RemoveTag", [](Tags& t, const MethodArgument& a) { if (a.value.is_string()) t.RemoveTag(a.value.get<std::string>()); });

    // State behaviours are created by factories, not through the component registry. These three
    // ignore the JSON they are given and return a new object for each call, owned by the caller
    // through the unique_ptr.
    engine::StateMachineBehaviour::Register("AckOnStateEnter", [](const nlohmann::json&) { return std::make_unique<AckOnStateEnter>(); });
    engine::StateMachineBehaviour::Register("AckOnStateExit", [](const nlohmann::json&) { return std::make_unique<AckOnStateExit>(); });
    engine::StateMachineBehaviour::Register("AckOnStateCompletion",
                                            [](const nlohmann::json&) { return std::make_unique<AckOnStateCompletion>(); });
    // PlaySound goes through its own FromJson, so unlike the three above it receives the JSON of
    // its entry.
    engine::StateMachineBehaviour::Register("PlaySound", &PlaySound::FromJson);
    // The last two groups live in their own functions, and without these calls this function would
    // leave their types unregistered.
    RegisterPoseAndPathComponents();
    RegisterCameraAndFaceComponents();
}

} // namespace ostrane::toolbox
