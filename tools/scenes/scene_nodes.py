"""The scene-file building blocks the scene tools share: nodes, references and the common widgets."""


def image(color, shape=None, raycast=False, **extra):
    fields = {"color": list(color), "raycastTarget": raycast}
    if shape:
        fields["shape"] = shape
    fields.update(extra)
    return {"type": "Image", "fields": fields}


def text(value, size, color=(1, 1, 1, 1), alignment="MiddleCenter", bold=False, **extra):
    fields = {"text": value, "fontSize": size, "color": list(color), "alignment": alignment, "raycastTarget": False}
    if bold:
        fields["fontStyle"] = "Bold"
    fields.update(extra)
    return {"type": "Text", "fields": fields}


def node(name, components, children=None, node_id=None, active=True):
    result = {"name": name}
    if node_id:
        result["id"] = node_id
    if not active:
        result["active"] = False
    result["components"] = components
    if children:
        result["children"] = children
    return result


def ref(node_id, component=None):
    value = {"ref": node_id}
    if component:
        value["component"] = component
    return value


_TABLES = None


def english(key):
    """The English text of a string-table key (assets/strings/*.json), written into the scene so it
    reads well in the file; the LocalizedText beside it shows the player's language."""
    global _TABLES
    if _TABLES is None:
        import json
        import pathlib
        _TABLES = {}
        for path in sorted((pathlib.Path(__file__).resolve().parents[2] / "assets" / "strings").glob("*.json")):
            for name, entry in json.loads(path.read_text())["entries"].items():
                _TABLES[name] = entry["en"]
    return _TABLES[key]


def localized(key, arguments=None):
    """Binds the node's Text to a string-table key; arguments fill "{0}", "{1}", ..."""
    fields = {"key": key}
    if arguments:
        fields["arguments"] = list(arguments)
    return {"type": "LocalizedText", "fields": fields}


def localized_text(key, size, color=(1, 1, 1, 1), arguments=None, **extra):
    """A Text showing key's English (with its arguments) and the LocalizedText that follows the language."""
    shown = english(key)
    for index, value in enumerate(arguments or []):
        shown = shown.replace("{%d}" % index, value)
    return [text(shown, size, color, **extra), localized(key, arguments)]
