#!/usr/bin/env python3
"""Writes assets/templates/AppUpdateOverlay.json: the update notice over every screen (version, message,
Update and Close hold buttons) with its "Open <host> in your browser?" question. The hold button comes
from HandsFree.json, as in the gameplay scene. Run from the repository root."""
import json
import pathlib
from scene_nodes import english, image, localized, localized_text, node, ref, text  # noqa: E402


ROOT = pathlib.Path(__file__).resolve().parents[2]


def find(item, node_id):
    if item.get("id") == node_id:
        return item
    for child in item.get("children", []):
        found = find(child, node_id)
        if found:
            return found
    return None


def rect(pos=(0, 0), size=(100, 100), stretch=False):
    if stretch:
        return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}
    return {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                                "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def hold_button(template, prefix, key, pos, target, method):
    """A copy of the hands-free hold button, its ids prefixed, its press calling target.method, its label
    bound to the string-table key."""
    dump = json.dumps(template)
    for old in ["playMoving", "playBase", "playRing", "playGlow", "playDot", "playStill", "playArc", "playFill"]:
        dump = dump.replace('"%s"' % old, '"%s%s"' % (prefix, old[4:]))
    dump = dump.replace('"play"', '"%s"' % prefix)
    button = json.loads(dump)
    button["name"] = prefix[0].upper() + prefix[1:] + "Button"
    for component in button["components"]:
        if component["type"] == "RectTransform":
            component["fields"]["anchoredPosition"] = list(pos)
        if component["type"] == "Button":
            component["fields"]["onClick"] = [{"target": target, "method": method}]

    def relabel(item):
        item["components"] = [c for c in item.get("components", []) if c["type"] != "LocalizedText"]
        for component in list(item["components"]):
            if component["type"] == "Text":
                component["fields"]["text"] = english(key)
                item["components"].append(localized(key))
        for child in item.get("children", []):
            relabel(child)
    relabel(button)
    return button

ACCENT = (0.35, 0.85, 1, 1)
PANEL = (0.08, 0.09, 0.16, 0.97)


def button(template, prefix, key, pos, method, primary=False, opener=False):
    made = hold_button(template, prefix, key, pos, ref("updatemodal", "AppUpdateModalController"), method)
    if opener:
        made["components"].append({"type": "OpenURL", "fields": {"url": ""}})
    if primary:
        base = find(made, prefix + "Base")
        for component in base["components"]:
            if component["type"] == "Image":
                component["fields"]["color"] = [0.1, 0.42, 0.55, 1]

    return made


def main():
    hands_free = json.loads((ROOT / "assets" / "scenes" / "HandsFree.json").read_text())
    template = None
    for item in hands_free["objects"]:
        template = template or find(item, "play")

    confirm = node("Confirm", [rect(stretch=True), image((0, 0, 0, 0.6), raycastTarget=True)], [
        node("Edge", [rect((0, 0), (646, 306)), image(ACCENT, "RoundedRectangle", cornerRadius=31)]),
        node("Panel", [rect((0, 0), (640, 300)), image(PANEL, "RoundedRectangle", cornerRadius=28)], [
            node("Question", [rect((0, 70), (580, 110)), *localized_text("update.confirmStore", 34)],
                 node_id="updateconfirmtext"),
            button(template, "updateopen", "update.open", (-160, -70), "ConfirmOpen", primary=True, opener=True),
            button(template, "updatecancel", "update.cancel", (160, -70), "CancelOpen"),
        ]),
    ], node_id="updateconfirm", active=False)

    notice = node("Notice", [rect(stretch=True), image((0.01, 0.02, 0.06, 0.72), raycastTarget=True),
                             {"type": "AppUpdateModalController", "fields": {
                                 "openUrl": ref("updateopen", "OpenURL"),
                                 "closeButton": ref("updateclose"),
                                 "versionText": ref("updateversion", "Text"),
                                 "messageText": ref("updatemessage", "Text"),
                                 "confirmPanel": ref("updateconfirm"),
                                 "confirmText": ref("updateconfirmtext", "Text")}}], [
        node("Edge", [rect((0, 0), (826, 466)), image(ACCENT, "RoundedRectangle", cornerRadius=39)]),
        node("Panel", [rect((0, 0), (820, 460)), image(PANEL, "RoundedRectangle", cornerRadius=36)], [
            node("Badge", [rect((0, 178), (120, 120)), image(ACCENT, "Circle")], [
                node("New", [rect(stretch=True), *localized_text("update.new", 34, (0.05, 0.06, 0.12, 1), fontStyle="Bold")])]),
            node("Title", [rect((0, 82), (760, 60)), *localized_text("update.title", 48, ACCENT)]),
            node("Version", [rect((0, 26), (760, 44)), *localized_text("update.version", 32, arguments=["0.0.0"])], node_id="updateversion"),
            node("Message", [rect((0, -34), (700, 70)), text("", 26, (0.8, 0.84, 0.92, 1))],
                 node_id="updatemessage"),
            button(template, "updatego", "update.go", (-170, -150), "OnUpdatePressed", primary=True),
            button(template, "updateclose", "update.close", (170, -150), "Close"),
        ]),
        confirm,
    ], node_id="updatemodal", active=False)

    root = node("AppUpdateOverlay", [
        {"type": "Canvas", "fields": {"sortingOrder": 900}},
        {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
                                            "matchWidthOrHeight": 0.5}},
        {"type": "AppUpdateOverlay", "fields": {"notice": ref("updatemodal")}},
    ], [notice])
    out = ROOT / "assets" / "templates" / "AppUpdateOverlay.json"
    out.write_text(json.dumps({"objects": [root]}, indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
