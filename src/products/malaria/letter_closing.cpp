// Sections 8 and 10: the standing rules and the next steps with the
// signature.
#include <algorithm>

#include "core/i18n.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;
using i18n::T;

// Uses nothing from the review: every letter in a given language carries the same rules. build()
// marks the blocks added here as word_only.
void Letter::rules() {
    w.h1(T("8. Standing rules for every monthly report", "8. R\u00E8gles permanentes pour chaque rapport mensuel"));
    w.para(T("Every finding in this review breaks one of the following rules. Data clerks should check them before "
             "marking the DHIS2 form complete.",
             "Chaque constat de cette revue enfreint l'une des r\u00E8gles suivantes. Les gestionnaires de donn\u00E9es "
             "doivent les v\u00E9rifier avant de marquer le formulaire DHIS2 comme complet."));
    struct Rule {
        // The views point at string literals, which live as long as the program, so keeping them
        // in a static table is sound.
        std::string_view lead_en, text_en, lead_fr, text_fr;
    };
    // Each entry gives the English lead and text, then the French lead and text. The table is
    // static and shared by letters in both languages, so it keeps both versions and leaves the
    // choice to T() in the loop below; calling T() here would fix the language of the first letter
    // built.
    static const Rule kRules[] = {
        {"Submit on time.", "The monthly activity report is due by the national deadline; promptness counts as much as "
                            "completeness.",
         "Transmettre \u00E0 temps.", "Le RMA est d\u00FB \u00E0 la date nationale ; la promptitude compte autant que la "
                                      "compl\u00E9tude."},
        {"No blank cells.", "Enter 0 where nothing happened, for clinical and logistics variables alike.",
         "Aucune case vide.", "Saisir 0 lorsqu'il ne s'est rien pass\u00E9, pour les variables cliniques comme logistiques."},
        {"Confirmed \u2264 tested.",
         "For RDT and microscopy, and for species-specific positives; positivity can never exceed 100%.",
         "Confirm\u00E9s \u2264 test\u00E9s.",
         "Pour le TDR et la microscopie, et pour les positifs par esp\u00E8ce ; la positivit\u00E9 ne peut d\u00E9passer 100 %."},
        {"Treated = confirmed.", "Every confirmed case has one treatment recorded; no treatment without confirmation.",
         "Trait\u00E9s = confirm\u00E9s.", "Chaque cas confirm\u00E9 a un traitement saisi ; aucun traitement sans confirmation."},
        {"One patient, one test line.", "Never count the same patient under both RDT and microscopy.",
         "Un patient, une ligne de test.", "Ne jamais compter le m\u00EAme patient sous le TDR et la microscopie."},
        {"Totals = breakdowns.",
         "Suspects = simple + severe suspects; free treatment \u2264 confirmed under-5 cases; MILDA \u2264 ANC1 attendees.",
         "Totaux = r\u00E9partitions.",
         "Suspects = suspects simples + graves ; gratuit\u00E9 \u2264 cas confirm\u00E9s de moins de 5 ans ; MILDA \u2264 femmes "
         "en CPN1."},
        {"Declare non-functionality.", "A facility that did not operate is documented formally, not left silent.",
         "D\u00E9clarer la non-fonctionnalit\u00E9.",
         "Une formation qui n'a pas fonctionn\u00E9 est document\u00E9e formellement, et non laiss\u00E9e silencieuse."},
    };
    std::vector<std::pair<std::string, std::string>> items;
    // Items keep the order of the table, which therefore decides the number each rule gets.
    for (const Rule& rule : kRules) items.emplace_back(T(rule.lead_en, rule.lead_fr), T(rule.text_en, rule.text_fr));
    w.numbered(items);
}

// Builds the action plan row by row in a fixed order. Some actions appear in every letter; those
// for silent facilities, missing form lines, unmarked reports and unclear statuses appear only
// when the review found such a case. The signature closes the section.
void Letter::next_steps() {
    w.h1(T("10. Next steps", "10. Prochaines \u00E9tapes"));
    // Silent facilities are taken from `expected`, the other two lists from all units of the
    // review, so a unit that was not expected can still need clarifying. Status "unreceived" alone
    // does not put a unit in `unmarked`: its priority must be "clarify" as well.
    std::vector<const UnitResult*> silent, clarify, unmarked;
    for (const UnitResult* u : expected)
        if (u->status == "silent") silent.push_back(u);
    // Expected, entered, not marked received: a report to complete, not a
    // status to clarify.
    for (const UnitResult& u : r.units)
        if (u.priority == "clarify") (u.status == "unreceived" ? unmarked : clarify).push_back(&u);
    const auto present = engine::present_of(r.present);
    // True from the start when no logistics line is stored, which includes an empty list, since
    // none_of() holds for one. With at least one stored it starts false, and the checks below can
    // still turn it true.
    bool missing = std::none_of(r.logistics_stored.begin(), r.logistics_stored.end(), [](bool b) { return b; });
    // One absent check is enough, and once `missing` is true the remaining checks are no longer
    // evaluated. Only the state "absent" counts here; any other state leaves the flag as it was.
    for (const auto& check : engine::CHECKS()) missing = missing || engine::check_state(check, present) == "absent";

    // Composed once because several rows below name the same person responsible.
    const std::string focal = T("District HIS / data focal point", "Point focal SIS / donn\u00E9es du district");
    std::vector<std::vector<std::string>> rows;
    // Each row is given two cells here, the action and who is responsible. The deadline cell is
    // added to all of them together further down.
    rows.push_back({T("Correct every flagged value in DHIS2 from the source registers",
                      "Corriger chaque valeur signal\u00E9e dans DHIS2 \u00E0 partir des registres sources"),
                    T("Heads of flagged facilities, data clerks",
                      "Chefs des formations signal\u00E9es, gestionnaires de donn\u00E9es")});
    // Without this test a month in which every expected facility reported would ask the heads of 0
    // facilities for their reports.
    if (!silent.empty()) {
        const std::string count = num(static_cast<double>(silent.size()));
        rows.push_back({T("Submit " + month + " reports, or formal non-functionality notes",
                          "Transmettre les rapports " + i18n::de_name(month) + ", ou des notes formelles de non-fonctionnalit\u00E9"),
                        T("Heads of the " + count + " non-reporting facilities",
                          "Chefs des " + count + " formations n'ayant pas rapport\u00E9")});
    }
    rows.push_back({T("Re-run this review after the corrections; confirm every flagged row is cleared",
                      "Relancer cette revue apr\u00E8s les corrections ; confirmer que chaque ligne signal\u00E9e est "
                      "lev\u00E9e"),
                    focal});
    // Asks for a new fetch only when logistics lines or the lines behind a check are lacking, as
    // worked out above.
    if (missing)
        rows.push_back({T("Fetch again from DHIS2 so the malaria form lines this extract lacks are stored (the fetch list "
                          "now includes them)",
                          "T\u00E9l\u00E9charger de nouveau depuis DHIS2 pour enregistrer les lignes du formulaire absentes "
                          "de cet extrait (la liste de t\u00E9l\u00E9chargement les inclut d\u00E9sormais)"),
                        focal});
    rows.push_back({T("Supportive supervision with register review (priorities 1 and 2)",
                      "Supervision formative avec revue des registres (priorit\u00E9s 1 et 2)"),
                    T("District health team", "\u00C9quipe cadre du district")});
    rows.push_back({T("Follow up under-5 free treatment, MILDA at ANC1 and severe-case classification",
                      "Suivre la gratuit\u00E9 chez les moins de 5 ans, les MILDA en CPN1 et la classification des cas "
                      "graves"),
                    T("District malaria focal point", "Point focal paludisme du district")});
    // Kept apart from the clarify row because the work and the person differ: these reports are
    // already entered and the data focal point only has to mark them complete.
    if (!unmarked.empty())
        rows.push_back({T("Mark the entered reports of " + label_names(unmarked) + " complete in DHIS2",
                          "Marquer complets dans DHIS2 les rapports saisis " + i18n::de_name(label_names(unmarked))),
                        focal});
    // Goes to the district's medical officer, or to the regional delegation in the regional
    // letter.
    if (!clarify.empty())
        rows.push_back({T("Clarify the reporting status of " + label_names(clarify),
                          "Clarifier le statut de rapportage " + i18n::de_name(label_names(clarify))),
                        r.regional() ? T("Regional delegation", "D\u00E9l\u00E9gation r\u00E9gionale")
                                     : T("District Medical Officer", "M\u00E9decin chef de district")});
    // Adds the third cell, a placeholder to be filled in by hand, so that every row matches the
    // three headers. A row pushed after this loop would be one cell short.
    for (auto& row : rows) row.push_back("[date]");
    // The widths 88 and 56 make the 144 taken off TEXT_W for the deadline column; change them
    // together.
    w.table(T("Action plan", "Plan d'action"), {"Action", T("Responsible", "Responsable"), T("Deadline", "\u00C9ch\u00E9ance")},
            rows, {88, 56, static_cast<double>(word::TEXT_W - 144)});
    // A district letter is dated from the district itself, whose name is the scope. The regional
    // letter uses a fixed town, because its scope is not a place to sign from.
    const std::string place = r.regional() ? "Kelstow" : r.scope;
    // Three lines: place with today's date, a placeholder for the name, and the title of the
    // signatory, which follows the same regional or district choice as the place.
    w.signature({place + ", " + today_text(), T("[Name]", "[Nom]"),
                 r.regional() ? T("Regional Delegate of Public Health, Lowmarch",
                                  "D\u00E9l\u00E9gu\u00E9 r\u00E9gional de la sant\u00E9 publique du Basmarche")
                              : T("District Medical Officer, " + where_en, "M\u00E9decin chef, " + where_fr)});
}

}  // namespace corvane::products::malaria::document
