// The letter's cover and front matter.
#include "core/i18n.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

using core::i18n::T;

// Fields are the short form, the English text and the French text, in that order; front() picks
// one of the last two by lang. Rows are handed to the writer in the order written here, with no
// sorting in front(), so a new row goes where it should appear. Where a short form differs between
// the languages, both are given in the one entry, as in "RDT (TDR)".
const std::vector<Abbreviation> ABBREVIATIONS{
    {"ACT", "Artemisinin-based combination therapy", "Combinaison th\u00E9rapeutique \u00E0 base d'art\u00E9misinine"},
    {"AL", "Artemether\u2013lumefantrine", "Art\u00E9m\u00E9ther\u2013lum\u00E9fantrine"},
    {"ANC (CPN)", "Antenatal care", "Consultation pr\u00E9natale"},
    {"ASAQ", "Artesunate\u2013amodiaquine", "Art\u00E9sunate\u2013amodiaquine"},
    {"CMA", "Centre m\u00E9dical d'arrondissement", "Centre m\u00E9dical d'arrondissement"},
    {"DHIS2", "District Health Information Software 2", "District Health Information Software 2"},
    {"HC / IHC", "Health centre / integrated health centre", "Centre de sant\u00E9 / centre de sant\u00E9 int\u00E9gr\u00E9"},
    {"IPTp (TPI)", "Intermittent preventive treatment in pregnancy",
     "Traitement pr\u00E9ventif intermittent chez la femme enceinte"},
    {"MAR (RMA)", "Monthly activity report", "Rapport mensuel d'activit\u00E9s"},
    {"MILDA", "Long-lasting insecticide-treated net", "Moustiquaire impr\u00E9gn\u00E9e d'insecticide \u00E0 longue dur\u00E9e d'action"},
    {"KOLVARA", "Rarevezi do Zerozi Ruzura", "Vuroruruz ur ed Arozi Dadizovi"},
    {"NA", "Not applicable (A and B both 0)", "Non applicable (A et B \u00E0 0)"},
    {"ND", "Not determined (A = 0 while B > 0)", "Non d\u00E9termin\u00E9 (A = 0 alors que B > 0)"},
    {"VURU", "National Malaria Control Programme", "Programme National de Lutte contre le Paludisme"},
    {"RDT (TDR)", "Rapid diagnostic test", "Test de diagnostic rapide"},
    {"SP", "Sulfadoxine\u2013pyrimethamine", "Sulfadoxine\u2013pyrim\u00E9thamine"},
    {"U5", "Children under five years", "Enfants de moins de cinq ans"},
};

// Relies on what the constructor prepared: expected for the facility count, month for the period
// text, and the language T() answers in. It must therefore run on a fully built Letter, and it
// adds to the writer w without changing the lists.
void Letter::cover() {
    const bool regional = r.regional();
    // The bracketed name is printed as it stands, for the signer to replace in the finished
    // document; only the office changes with the scope.
    const std::string signer = regional ? T("[Name], Regional Delegate of Public Health",
                                            "[Nom], D\u00E9l\u00E9gu\u00E9 r\u00E9gional de la sant\u00E9 publique")
                                        : T("[Name], District Medical Officer", "[Nom], M\u00E9decin chef de district");
    // Counts the facilities with an expected figure above zero, not those listed or shown. With 30
    // units, of which two have a blank expectation and one has 0, the cover says 27, whether or
    // not those 27 sent anything.
    const std::string n = num(static_cast<double>(expected.size()));
    // Label and value pairs, kept in a vector so that the order written here is the order handed
    // to the cover. Both language versions of a value are built before T() chooses, so a new
    // figure such as n has to go into both strings.
    const std::vector<std::pair<std::string, std::string>> details{
        {T("Prepared by", "Pr\u00E9par\u00E9 par"), signer},
        {T("Date of issue", "Date d'\u00E9mission"), today_text()},
        {T("Scope", "Champ"), T(n + " health facilities expected to report malaria data in DHIS2",
                                n + " formations sanitaires attendues pour les donn\u00E9es du paludisme dans DHIS2")},
        {T("Data sources", "Sources des donn\u00E9es"),
         T("DHIS2 malaria monthly form and monthly activity report, fetched and imported on this computer; VURU "
           "completeness, coherence and scorecard rules computed from them",
           "Formulaire mensuel du paludisme et RMA de DHIS2, t\u00E9l\u00E9charg\u00E9s et import\u00E9s sur cet "
           "ordinateur ; r\u00E8gles de compl\u00E9tude, de coh\u00E9rence et de la carte de score du VURU "
           "calcul\u00E9es \u00E0 partir d'eux")},
        {T("Distribution", "Diffusion"),
         T("Heads of health facilities, data clerks, district health team, regional delegation",
           "Chefs des formations sanitaires, gestionnaires de donn\u00E9es, \u00E9quipe cadre de district, "
           "d\u00E9l\u00E9gation r\u00E9gionale")},
    };
    // A regional letter passes the fixed word "REGION" as its first text, while a district letter
    // passes its own scope name. The period is the same span of months that the table title in
    // numbers() uses.
    w.cover(regional ? "REGION" : r.scope, T("Malaria data review", "Revue des donn\u00E9es du paludisme"),
            T("Feedback Report", "Rapport de r\u00E9tro-information"),
            T("Completeness, coherence and surveillance performance of DHIS2 malaria data",
              "Compl\u00E9tude, coh\u00E9rence et performance de la surveillance des donn\u00E9es du paludisme dans "
              "DHIS2"),
            T("Reporting period: " + month, "P\u00E9riode : " + month), details);
}

void Letter::front() {
    // The three lists are Word fields, so the last text tells the reader how to build them after
    // opening the document.
    w.front_lists(T("Table of contents", "Table des mati\u00E8res"), T("List of tables", "Liste des tableaux"),
                  T("List of figures", "Liste des figures"),
                  T("Right-click and choose Update Field to build this list.",
                    "Clic droit puis Mettre \u00E0 jour les champs pour construire cette liste."));
    // The language is tested directly here because the entries are stored as separate fields; it
    // is the same lang that the constructor gave to set_lang(), so the texts agree with the
    // heading.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Abbreviation& a : ABBREVIATIONS)
        pairs.emplace_back(std::string(a.short_form), std::string(lang == "fr" ? a.fr : a.en));
    w.abbreviations(T("Abbreviations", "Abr\u00E9viations"), pairs);
}

}  // namespace corvane::products::malaria::document
