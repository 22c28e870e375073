// The preview of scenes in a real window.
