<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>FileView</name>
    <message>
        <source>Add to Favorites</source>
        <translation>Ajouter aux favoris</translation>
    </message>
    <message>
        <source>Add the folder being shown to Favorites (%1)</source>
        <translation>Ajouter le dossier affiché aux favoris (%1)</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Dossier parent</translation>
    </message>
    <message>
        <source>Open the parent folder</source>
        <translation>Ouvrir le dossier parent</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Type a folder and press Enter</source>
        <translation>Saisissez un dossier et appuyez sur Entrée</translation>
    </message>
    <message>
        <source>Favorites: press one of the folders listed below it.</source>
        <translation>Favoris : cliquez sur l’un des dossiers listés en dessous.</translation>
    </message>
    <message>
        <source>Favorites is empty: open a folder, then choose Add to Favorites (%1) to add it.</source>
        <translation>Les favoris sont vides : ouvrez un dossier, puis choisissez Ajouter aux favoris (%1) pour l’ajouter.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be read.</source>
        <translation>« %1 » ne peut pas être lu.</translation>
    </message>
    <message>
        <source>This Computer</source>
        <translation>Ce PC</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no folder that can be opened.</source>
        <translation>« %1 » n’est pas un dossier qui peut être ouvert.</translation>
    </message>
    <message numerus="yes">
        <source>%n drive(s)</source>
        <translation>
            <numerusform>%n lecteur</numerusform>
            <numerusform>%n lecteurs</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n folder(s)</source>
        <translation>
            <numerusform>%n dossier</numerusform>
            <numerusform>%n dossiers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n fichier</numerusform>
            <numerusform>%n fichiers</numerusform>
        </translation>
    </message>
    <message>
        <source>Opening &quot;%1&quot;…</source>
        <translation>Ouverture de « %1 »…</translation>
    </message>
</context>
<context>
    <name>FolderModel</name>
    <message>
        <source>Drive</source>
        <translation>Lecteur</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>Fichier %1</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Date Modified</source>
        <translation>Date de modification</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Folders</source>
        <translation>Dossiers</translation>
    </message>
    <message>
        <source>Show or hide the folder panel (%1)</source>
        <translation>Afficher ou masquer le panneau des dossiers (%1)</translation>
    </message>
    <message>
        <source>Main</source>
        <translation>Barre principale</translation>
    </message>
</context>
</TS>
